#pragma once
// What the font tests hand the rasterizer: face names and texts written here in UTF-8, given to
// it as the program gives them (code page 932 for the game's text, code points for the dialogs').
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/WinFont.h"
#include "platform/host/Host.h"

inline std::string Sjis(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

inline TEXTFONTSPEC Spec(const char* faceUtf8, int32_t height, int32_t width = 0)
{
    TEXTFONTSPEC spec{};
    const std::string face = Sjis(faceUtf8);
    std::strncpy(spec.szFace, face.c_str(), sizeof(spec.szFace) - 1);
    spec.nHeight = height;
    spec.nWidth = width;
    spec.nWeight = 400;
    spec.nCharSet = 128;
    return spec;
}

inline std::vector<uint32_t> CodePoints(const std::string& utf8)
{
    std::vector<uint32_t> codes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        codes.push_back(static_cast<uint32_t>(NextUtf8CodePoint(bytes + i, utf8.size() - i, &length)));
        i += length;
    }
    return codes;
}
