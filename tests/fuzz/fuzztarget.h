// One reader of outside text, fed arbitrary bytes.
//
// A harness file defines its reader with CORVANE_FUZZ_READER(name) { ... } and
// returns 0. In a fuzzing build (CORVANE_FUZZING) the file becomes a libFuzzer
// program of its own; in the normal build every harness is linked into the
// regression test, which feeds it the saved inputs by the reader's name.
// A reader must finish every input: no crash, no hang, no leak, and the program's
// documented errors are caught where its real caller catches them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace corvane::fuzz {

using Reader = int (*)(const uint8_t* data, size_t size);

// Readers linked into this program, by name.
std::map<std::string, Reader>& readers();

struct Registration {
    Registration(const char* name, Reader reader) { readers()[name] = reader; }
};

// Silences the logger and Qt's messages once per process.
void quietOnce();

// The input written to a closed temporary file named "fuzzXXXXXX<suffix>", for
// readers that take a path; null when it cannot be written.
std::unique_ptr<QTemporaryFile> tempFile(const uint8_t* data, size_t size, const QString& suffix);

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

}  // namespace corvane::fuzz

#ifdef CORVANE_FUZZING
#define CORVANE_FUZZ_READER(name)                                                   \
    static int corvaneFuzz_##name(const uint8_t*, size_t);                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {       \
        corvane::fuzz::quietOnce();                                                 \
        return corvaneFuzz_##name(data, size);                                      \
    }                                                                               \
    static int corvaneFuzz_##name(const uint8_t* data, size_t size)
#else
#define CORVANE_FUZZ_READER(name)                                                   \
    static int corvaneFuzz_##name(const uint8_t*, size_t);                          \
    static const corvane::fuzz::Registration corvaneFuzzReg_##name(#name, corvaneFuzz_##name); \
    static int corvaneFuzz_##name(const uint8_t* data, size_t size)
#endif
