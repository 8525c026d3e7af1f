// The Planmeca bridge library (Program/PmBridge.so of the Planmeca software)
// as this module calls it: its 26 exports, each returning a 16-bit code (0
// success) where it has one. Texts are GB18030, the W calls' names UTF-16,
// both ended by a zero. The image record is a zeroed buffer of a fixed size
// the library fills; only the fields below are read from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PmImageRecord {
constexpr std::size_t kSize = 128;
constexpr std::size_t kCaptureKindAt = 4;   // 32-bit
constexpr std::size_t kDateAt = 16;         // 32-bit, YYYYMMDD as a number
constexpr std::size_t kImageIdAt = 40;      // 16-bit
} // namespace PmImageRecord

constexpr std::size_t kPmWorklistBufferSize = 68;

extern "C" {
using PFN_PM_DX_START = int16_t (*)();
using PFN_PM_DX_GET_DB_STATUS = int16_t (*)();
using PFN_PM_DX_EXIT = int16_t (*)();
using PFN_PM_DX_SET_WINDOW_PLACEMENT = int16_t (*)(int16_t placement);
using PFN_PM_DX_SELECT_PATIENT = int16_t (*)(const char *patientId, int16_t *imageCount);
using PFN_PM_DX_INSERT_PATIENT_W = int16_t (*)(const char *patientId, const char16_t *familyName, const char16_t *firstName,
                                               const char *birthDate, const char16_t *doctor);
using PFN_PM_DX_UPDATE_PATIENT_W = PFN_PM_DX_INSERT_PATIENT_W;
using PFN_PM_DX_DELETE_PATIENT = int16_t (*)(const char *patientId);
using PFN_PM_DX_SELECT_IMAGE = int16_t (*)();
using PFN_PM_DX_CAPTURE_IMAGE = int16_t (*)(int16_t captureKind);
using PFN_PM_DX_CAPTURE_IMAGE_INTRA = int16_t (*)(int16_t a, int16_t b);
using PFN_PM_DX_INQUIRE_IMAGE = int16_t (*)(int16_t index, unsigned char *record, unsigned char *second);
using PFN_PM_DX_GET_IMAGE = int16_t (*)(int16_t index, int16_t eightBits, int16_t enhance, int16_t fileFormat, const char *path);
using PFN_PM_DX_GET_IMAGE_BY_ID = int16_t (*)();
using PFN_PM_DX_OPEN_IMAGE = int16_t (*)(int16_t index, int32_t imageId);
using PFN_PM_DX_GET_OVERVIEW_IMAGE = int16_t (*)(int16_t index, int16_t fileFormat, const char *path);
using PFN_PM_DX_GET_OVERVIEW_IMAGE_BY_ID = int16_t (*)();
using PFN_PM_DX_SET_USER = int16_t (*)(const char *user, int16_t level);
using PFN_PM_DX_DESELECT_PATIENT = int16_t (*)();
using PFN_PM_DX_SET_IMAGE_RETRIEVAL_WINDOW_SIZE = int16_t (*)(int16_t size);
using PFN_PM_DX_GET_IMAGE_RETRIEVAL_WINDOW_SIZE = int16_t (*)();
using PFN_PM_DX_MOVE_WINDOW = int16_t (*)(int32_t left, int32_t top, int32_t width, int32_t height);
using PFN_PM_DX_SHOW_TOOLBAR = int16_t (*)(int16_t show);
using PFN_PM_DX_SHOW_STATUSBAR = int16_t (*)(int16_t show);
using PFN_PM_DX_SET_MAX_LIMITS = int16_t (*)(int32_t top, int32_t bottom, int32_t left, int32_t right);
using PFN_PM_DX_SET_WORKLIST_ENTRY = int16_t (*)(const char *patientId, const char *date, const char *time, const char *modality,
                                                 const char *number1, const char *text, const char *number2,
                                                 const char *description, const char *uid, const char *number3,
                                                 unsigned char *buffer);
}
