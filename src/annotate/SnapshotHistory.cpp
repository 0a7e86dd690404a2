#include "annotate/SnapshotHistory.h"

#include "output/ExcelPropertyBag.h"

#include <algorithm>
#include <cstring>

namespace {

// Packings that may wait at one time before a new stroke waits for the oldest:
// bounds the memory of unpacked pixels during a burst of strokes.
constexpr std::size_t MaxWaiting = 3;

// Strips are this many pixels wide; the rectangles' rows follow each other in
// them without gaps.
constexpr int StripWidth = 1024;

// Runs `rows(line, x, count, offset)` for each row of each rectangle of
// `pixels` inside the picture: `count` pixels from (x, line), at `offset` pixels
// into the strip.
template <typename Rows>
void eachRow(const QImage& picture, const QRegion& pixels, Rows rows)
{
    qint64 offset = 0;
    for (const QRect& rect : pixels) {
        const QRect r = rect & picture.rect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            rows(y, r.left(), r.width(), offset);
            offset += r.width();
        }
    }
}

quint32* stripAt(QImage& strip, qint64 offset)
{
    return reinterpret_cast<quint32*>(strip.bits()) + offset;
}

const quint32* stripAt(const QImage& strip, qint64 offset)
{
    return reinterpret_cast<const quint32*>(strip.constBits()) + offset;
}

// The exclusive or of two strips, as plain 32-bit words (the bag keeps every
// byte of this format as it is).
QImage difference(const QImage& before, const QImage& after)
{
    QImage diff(before.size(), QImage::Format_ARGB32);
    if (diff.isNull())
        return diff;
    const qint64 n = qint64(before.width()) * before.height();
    const quint32* b = stripAt(before, 0);
    const quint32* a = stripAt(after, 0);
    quint32* d = stripAt(diff, 0);
    for (qint64 i = 0; i < n; ++i)
        d[i] = b[i] ^ a[i];
    return diff;
}

// The strip's pixels back into the picture, replacing or (exclusive or) changing
// what is there.
void scatter(QImage& picture, const QRegion& pixels, const QImage& strip, bool exclusiveOr)
{
    if (picture.depth() != 32 || strip.depth() != 32)
        return;
    const qint64 capacity = qint64(strip.width()) * strip.height();
    eachRow(picture, pixels, [&](int y, int x, int count, qint64 offset) {
        if (offset + count > capacity)
            return;
        auto* p = reinterpret_cast<quint32*>(picture.scanLine(y)) + x;
        const quint32* s = stripAt(strip, offset);
        if (exclusiveOr) {
            for (int i = 0; i < count; ++i)
                p[i] ^= s[i];
        } else {
            std::memcpy(p, s, size_t(count) * 4);
        }
    });
}

}

SnapshotHistory::~SnapshotHistory()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

std::size_t SnapshotHistory::size() const
{
    std::lock_guard lock(m_mutex);
    return m_slots.size();
}

void SnapshotHistory::resize(std::size_t n)
{
    {
        std::lock_guard lock(m_mutex);
        m_slots.resize(n);
        std::erase_if(m_jobs, [n](const Job& job) { return job.index >= n; });
    }
    m_done.notify_all();
}

const QByteArray& SnapshotHistory::operator[](std::size_t i) const
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return i >= m_slots.size() || !m_slots[i].packing || m_stop; });
    return m_slots.at(i).block;
}

void SnapshotHistory::storeWhole(std::size_t i, const ExcelPropertyBag& bag, const QImage& picture)
{
    QByteArray block;
    bag.WriteP(block, picture);
    std::lock_guard lock(m_mutex);
    m_bag = &bag;
    Slot& slot = m_slots.at(i);
    slot = Slot{};
    slot.id = ++m_nextId;
    slot.block = std::move(block);
}

QImage SnapshotHistory::gather(const QImage& picture, const QRegion& pixels)
{
    qint64 total = 0;
    for (const QRect& r : pixels)
        total += qint64((r & picture.rect()).width()) * (r & picture.rect()).height();
    if (total == 0 || picture.depth() != 32)
        return {};
    // Rows of exactly StripWidth pixels, so the strip's pixels are contiguous.
    QImage strip(StripWidth, int((total + StripWidth - 1) / StripWidth), QImage::Format_ARGB32);
    if (strip.isNull())
        return {};
    strip.fill(0);
    eachRow(picture, pixels, [&](int y, int x, int count, qint64 offset) {
        std::memcpy(stripAt(strip, offset), picture.constScanLine(y) + qsizetype(x) * 4, size_t(count) * 4);
    });
    return strip;
}

void SnapshotHistory::storeChange(std::size_t i, const ExcelPropertyBag& bag, const QImage& before, const QImage& after,
                                  const QRegion& pixels, const QRegion& area)
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_held || m_jobs.size() + std::size_t(m_packing) < MaxWaiting; });
    m_bag = &bag;
    Slot& slot = m_slots.at(i);
    slot = Slot{};
    slot.id = ++m_nextId;
    slot.change = true;
    slot.pixels = pixels;
    slot.area = area;
    if (before.isNull() || after.isNull() || before.size() != after.size())
        return; // nothing changed
    slot.before = before;
    slot.after = after;
    slot.packing = true;
    m_jobs.push_back(Job{slot.id, i, &bag, before, after});
    if (!m_worker.joinable())
        m_worker = std::thread(&SnapshotHistory::work, this);
    lock.unlock();
    m_wake.notify_one();
}

bool SnapshotHistory::live(const Job& job) const
{
    return job.index < m_slots.size() && m_slots[job.index].id == job.id;
}

void SnapshotHistory::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (!m_jobs.empty() && !m_held); });
        if (m_stop)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (!live(job))
            continue;
        ++m_packing;
        lock.unlock();
        QByteArray block;
        bool packed = false;
        try {
            job.bag->WriteP(block, difference(job.before, job.after));
            packed = true;
        } catch (...) {
            // Out of memory: the slot keeps its unpacked pixels, which undo and
            // redo use just as well.
        }
        job.before = QImage();
        job.after = QImage();
        lock.lock();
        --m_packing;
        if (live(job)) {
            Slot& slot = m_slots[job.index];
            slot.packing = false;
            if (packed) {
                slot.block = std::move(block);
                slot.before = QImage();
                slot.after = QImage();
            }
        }
        m_done.notify_all();
    }
}

SnapshotHistory::Slot SnapshotHistory::copyOf(std::size_t i) const
{
    std::lock_guard lock(m_mutex);
    return i < m_slots.size() ? m_slots[i] : Slot{};
}

QRegion SnapshotHistory::step(std::size_t i, QImage& picture, bool back) const
{
    const Slot slot = copyOf(i); // the pixels are shared, not copied
    if (!slot.change)
        return {};
    if (!slot.before.isNull())
        scatter(picture, slot.pixels, back ? slot.before : slot.after, false);
    else if (!slot.block.isEmpty() && m_bag)
        scatter(picture, slot.pixels, m_bag->ReadP(slot.block), true);
    return slot.area;
}

QRegion SnapshotHistory::stepBack(std::size_t i, QImage& picture) const
{
    return step(i, picture, true);
}

QRegion SnapshotHistory::stepForward(std::size_t i, QImage& picture) const
{
    return step(i, picture, false);
}

QImage SnapshotHistory::rebuild(std::size_t i) const
{
    if (size() < 2 || !m_bag)
        return {};
    QImage picture = m_bag->ReadP((*this)[1]);
    for (std::size_t k = 2; k <= i && k < size(); ++k)
        stepForward(k, picture);
    return picture;
}

void SnapshotHistory::waitForPacks() const
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return (m_jobs.empty() && m_packing == 0) || m_stop; });
}

void SnapshotHistory::holdPacking(bool hold)
{
    {
        std::lock_guard lock(m_mutex);
        m_held = hold;
    }
    m_wake.notify_all();
}

qint64 SnapshotHistory::bytes() const
{
    std::lock_guard lock(m_mutex);
    qint64 total = 0;
    for (const Slot& slot : m_slots)
        total += slot.block.size() + slot.before.sizeInBytes() + slot.after.sizeInBytes();
    return total;
}
