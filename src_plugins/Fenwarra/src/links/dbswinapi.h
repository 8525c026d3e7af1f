// The four exports of the DBSWIN interface library as this module calls them,
// and the sizes of the buffers it hands them. Every buffer is zeroed first
// and read only up to a zero byte inside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DbswinBuffer {
constexpr std::size_t kChart = 15;
constexpr std::size_t kPatientA = 47;
constexpr std::size_t kPatientB = 47;
constexpr std::size_t kPatientC = 11;
constexpr std::size_t kImageKey = 23;
constexpr std::size_t kImageA = 23;
constexpr std::size_t kImageB = 99;
constexpr std::size_t kImageNote = 9;
} // namespace DbswinBuffer

extern "C" {
// Search handle, > 0 on success; the first image's key, empty when none.
using PFN_DBSWIN_FIND_FIRST_EX = int32_t (*)(char *chart, char *patientA, char *patientB, char *patientC, char *imageKey,
                                             char *imageA, char *imageB, char *imageNote);
// The next image's fields; the key empty when none is left.
using PFN_DBSWIN_FIND_NEXT = int32_t (*)(int32_t search, char *imageKey, char *imageA, char *imageB, char *imageNote);
// > 0 when the image is on the clipboard.
using PFN_DBSWIN_IMG_TO_CLIPBRD = int32_t (*)(char *imageKey);
using PFN_DBSWIN_FIND_CLOSE = int32_t (*)(int32_t search);
}
