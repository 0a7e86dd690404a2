#include "annotate/SnapshotHistory.h"

#include "output/ExcelPropertyBag.h"

#include <algorithm>
#include <cstring>

namespace {

// Packings that may wait at one time before a new stroke waits for the oldest:
// bounds the memory of unpacked pixels during a burst of strokes.
constexpr std::size_t MaxWaiting = 3;

// The exclusive or of two pictures of 32 bits a pixel, as plain 32-bit words (the
// bag keeps every byte of this format as it is).
QImage difference(const QImage& before, const QImage& after)
{
    QImage diff(before.size(), QImage::Format_ARGB32);
    if (diff.isNull())
        return diff;
    for (int y = 0; y < before.height(); ++y) {
        const auto* b = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* a = reinterpret_cast<const quint32*>(after.constScanLine(y));
        auto* d = reinterpret_cast<quint32*>(diff.scanLine(y));
        for (int x = 0; x < before.width(); ++x)
            d[x] = b[x] ^ a[x];
    }
    return diff;
}

// The part of `picture` that an image placed at `at` covers.
QRect overlap(const QImage& picture, const QImage& image, QPoint at)
{
    return QRect(at, image.size()) & picture.rect();
}

void paste(QImage& picture, const QImage& image, QPoint at)
{
    const QRect r = overlap(picture, image, at);
    if (r.isEmpty() || picture.depth() != 32 || image.depth() != 32)
        return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(picture.scanLine(y) + qsizetype(r.left()) * 4,
                    image.constScanLine(y - at.y()) + qsizetype(r.left() - at.x()) * 4, size_t(r.width()) * 4);
}

void exclusiveOr(QImage& picture, const QImage& diff, QPoint at)
{
    const QRect r = overlap(picture, diff, at);
    if (r.isEmpty() || picture.depth() != 32 || diff.depth() != 32)
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* p = reinterpret_cast<quint32*>(picture.scanLine(y)) + r.left();
        const auto* d = reinterpret_cast<const quint32*>(diff.constScanLine(y - at.y())) + (r.left() - at.x());
        for (int x = 0; x < r.width(); ++x)
            p[x] ^= d[x];
    }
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

void SnapshotHistory::storeChange(std::size_t i, const ExcelPropertyBag& bag, const QImage& before, const QImage& after,
                                  QPoint at, const QRegion& area)
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_held || m_jobs.size() + std::size_t(m_packing) < MaxWaiting; });
    m_bag = &bag;
    Slot& slot = m_slots.at(i);
    slot = Slot{};
    slot.id = ++m_nextId;
    slot.change = true;
    slot.at = at;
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
        paste(picture, back ? slot.before : slot.after, slot.at);
    else if (!slot.block.isEmpty() && m_bag)
        exclusiveOr(picture, m_bag->ReadP(slot.block), slot.at);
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
