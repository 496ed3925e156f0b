# The fuzz targets, for both builds that make them: fuzz/CMakeLists.txt (clang, with the fuzzing
# engine) and the test build (tests/fuzz_replay/, with fuzz/FuzzDriver.cpp in the engine's place).

# name:source of each target; the name is also its corpus folder's (tests/fuzz_corpus/<name>).
set(PLAYER_FUZZ_TARGETS
  stage:StageFuzz database_list:DatabaseListFuzz system:SystemFuzz world_map:WorldMapFuzz
  palette:PaletteFuzz record_body:RecordLoadFuzz midi_reader:MidiReaderFuzz option:OptionFuzz
  boot:BootFuzz window:WindowFuzz save_data:SaveDataFuzz ranking:RankingFuzz replay:ReplayFuzz
  key_config:KeyConfigFuzz system_ini:SystemIniFuzz bitmap:BitmapFuzz wave:WaveFuzz ogg:OggFuzz)

# The targets whose files hold doubles write NaNs and infinities into their inputs as well.
set(PLAYER_FUZZ_DOUBLE_TARGETS stage palette record_body save_data replay)

# player_fuzz_targets(ENGINE libraries or options...)
# Makes fuzz_checks (the checks and seed makers the targets, make_fuzz_seeds and the corpus test
# share), make_fuzz_seeds, and one executable fuzz_<name> per target linked with the engine given.
# Sets PLAYER_FUZZ_TARGET_NAMES in the caller.
function(player_fuzz_targets)
  cmake_parse_arguments(ARG "" "" "ENGINE" ${ARGN})
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  cmake_path(GET dir PARENT_PATH root)
  # The Ogg seeds are made by the encoder.
  pkg_check_modules(FUZZ_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  add_library(fuzz_checks STATIC ${dir}/FuzzChecks.cpp ${dir}/FuzzFiles.cpp ${dir}/PlayerFileChecks.cpp
              ${dir}/MediaChecks.cpp)
  target_include_directories(fuzz_checks PUBLIC ${root})
  target_compile_options(fuzz_checks PRIVATE ${PLAYER_GAME_TEXT_FLAGS})
  target_link_libraries(fuzz_checks PUBLIC frontend records shell data media_graphics media_input media_sound
                        core platform_sound platform_graphics PkgConfig::FUZZ_VORBISENC)

  add_library(fuzz_non_finite_doubles STATIC ${dir}/NonFiniteDoubles.cpp)
  target_include_directories(fuzz_non_finite_doubles PRIVATE ${root})

  set(names "")
  foreach(target IN LISTS PLAYER_FUZZ_TARGETS)
    string(REPLACE ":" ";" parts ${target})
    list(GET parts 0 name)
    list(GET parts 1 source)
    add_executable(fuzz_${name} ${dir}/${source}.cpp)
    if(name IN_LIST PLAYER_FUZZ_DOUBLE_TARGETS)
      target_link_libraries(fuzz_${name} PRIVATE fuzz_non_finite_doubles)
    endif()
    target_link_libraries(fuzz_${name} PRIVATE fuzz_checks ${ARG_ENGINE})
    list(APPEND names ${name})
  endforeach()
  set(PLAYER_FUZZ_TARGET_NAMES ${names} PARENT_SCOPE)

  add_executable(make_fuzz_seeds ${dir}/MakeFuzzSeeds.cpp)
  target_link_libraries(make_fuzz_seeds PRIVATE fuzz_checks)
endfunction()
