// The Base64 encoder gives what Qt's own encoder gives, for every input (the
// vector kernel and the portable one alike).
#include "output/Base64.h"
#include "output/Base64Detail.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString expected = QString::fromLatin1(bytes.toBase64());
    if (Base64::EncodeBytes(bytes) != expected)
        std::abort();
    if (Base64::Detail::EncodeBytesPortable(bytes) != expected)
        std::abort();
    return 0;
}
