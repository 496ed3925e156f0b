#pragma once
// Reading a sound or music file whole into memory, as the WAVE reader and the Ogg player do.
#include <cstdint>
#include <vector>

// The largest sound or music file read. A sound effect is one buffer of at most DSBSIZE_MAX
// bytes of samples, and its file holds a few chunk headers more; no music file comes near it.
constexpr uint64_t kMaxSoundFileBytes = (256u << 20) + (64u << 10);

enum class SoundFileRead { Read, CannotOpen, TooLarge, Failed };

// The whole of a project-path file. A file larger than kMaxSoundFileBytes is refused before
// anything is read or allocated for it; bytes is emptied whatever the result.
SoundFileRead ReadSoundFile(const char* projectPath, std::vector<uint8_t>& bytes);
