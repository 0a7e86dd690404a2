// The settings-file reader and writer on any file. The input's first byte picks
// the section and key, the next bytes up to a NUL are the value, the rest is the
// file. Reading never fails on any file; a write keeps every byte outside the one
// line it changes or adds (what it takes away lies within one line), and the
// value reads back.
#include "platform/ProfileFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString& fileName()
{
    // One file per fuzzing process, in memory where the system has it.
    static const QString name = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
        + QStringLiteral("/qarn-fuzz-%1.ini").arg(::getpid());
    return name;
}

void put(const QByteArray& bytes)
{
    QFile f(fileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

QByteArray get()
{
    QFile f(fileName());
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

// A value that reads back as written: printable ASCII without blanks or quotes at
// its ends (those are not part of a value) and without line breaks.
QString valueFrom(const QByteArray& raw)
{
    static const char alphabet[] = "abcXYZ019._:/-=[]; #&%";
    QString v;
    for (char c : raw)
        v += QLatin1Char(alphabet[uchar(c) % (sizeof alphabet - 1)]);
    while (!v.isEmpty() && v.back() == u' ')
        v.chop(1);
    while (!v.isEmpty() && v.front() == u' ')
        v.remove(0, 1);
    return v.isEmpty() ? QStringLiteral("v") : v;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Names as callers pass them: a name holding "]" or "=", or with blanks
    // around it, is not one that reads back.
    static const char* const sections[] = {"QARN", "qarn", "Qarn", "S"};
    static const char* const keys[] = {"URL", "Title", "TITLE", "url"};
    const QString section = QString::fromLatin1(sections[data[0] % 4]);
    const QString key = QString::fromLatin1(keys[(data[0] / 4) % 4]);
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString value = valueFrom(nul < 0 ? QByteArray() : rest.left(nul));
    const QByteArray before = nul < 0 ? rest : rest.mid(nul + 1);

    put(before);
    (void)ProfileFile::readString(fileName(), section, key);
    (void)ProfileFile::readInt(fileName(), section, key, -7);
    QString reason;
    if (!ProfileFile::writeString(fileName(), section, key, value, &reason)) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(reason));
        std::abort();
    }
    const QByteArray after = get();
    if (ProfileFile::readString(fileName(), section, key) != value.trimmed()) {
        std::fprintf(stderr, "value does not read back\n");
        std::abort();
    }
    // Every other byte stays: what differs lies between a common start and a
    // common end, and on the old side it is within one line.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QByteArray removed = before.mid(head, before.size() - head - tail);
    // (Lines end in LF; a CR alone is a byte of the line, as the reader sees it.)
    if (removed.contains('\n')) {
        std::fprintf(stderr, "the write changed more than one line\n");
        std::abort();
    }
    return 0;
}
