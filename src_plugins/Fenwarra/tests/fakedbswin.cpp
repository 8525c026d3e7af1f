// A stand-in for the DBSWIN interface library, opened by the tests through the
// real dlopen path. FAKE_DBSWIN_KEYS lists the images ("K1,K2"), FAKE_DBSWIN_RESULT
// the search handle (default 7); FakeDbswinCalls() tells what was called.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Plays one image search: FindFirstEx splits the key list and gives out the first key, and
// FindNext gives out the following ones. Keys, position and call log are shared by the whole
// process. A new FindFirstEx resets the keys and the position but not the log, which keeps growing
// while the library stays loaded.
std::vector<std::string> fakeKeys;
std::size_t fakeNext = 0;
std::string fakeCalls;

void PutFakeKey(char *key)
{
    // Once the keys are used up the caller's buffer is left as it was.
    if (fakeNext < fakeKeys.size())
        std::strncpy(key, fakeKeys[fakeNext++].c_str(), 22);
}

} // namespace

#define FAKE_DBSWIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_DBSWIN_WITHOUT_FIND_FIRST
FAKE_DBSWIN_EXPORT int32_t FindFirstEx(char *chart, char *, char *, char *, char *key, char *, char *, char *note)
{
    fakeKeys.clear();
    fakeNext = 0;
    std::string keys = std::getenv("FAKE_DBSWIN_KEYS") ? std::getenv("FAKE_DBSWIN_KEYS") : "";
    // For "K1,K2" the comma is at 2, so K1 is stored and at becomes 3; then no comma is found, K2
    // is stored and at becomes 5, which ends the loop.
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t comma = keys.find(',', at);
        fakeKeys.push_back(keys.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? keys.size() : comma + 1;
    }
    fakeCalls += std::string("first:") + chart + ";";
    PutFakeKey(key);
    std::strcpy(note, "note");
    const char *result = std::getenv("FAKE_DBSWIN_RESULT");
    return result ? std::atoi(result) : 7;
}
#endif

FAKE_DBSWIN_EXPORT int32_t FindNext(int32_t, char *key, char *, char *, char *note)
{
    PutFakeKey(key);
    std::strcpy(note, "note");
    // Also returned past the last key, so the result does not mark the end of the list.
    return 1;
}

FAKE_DBSWIN_EXPORT int32_t ImgToClipbrd(char *key)
{
    fakeCalls += std::string("clip:") + key + ";";
    return 1;
}

FAKE_DBSWIN_EXPORT int32_t FindClose(int32_t search)
{
    fakeCalls += "close:" + std::to_string(search) + ";";
    return 0;
}

FAKE_DBSWIN_EXPORT const char *FakeDbswinCalls()
{
    // Points into fakeCalls, so the text should be copied before the next recorded call.
    return fakeCalls.c_str();
}
