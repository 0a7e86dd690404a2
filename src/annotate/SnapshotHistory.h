#pragma once

#include <QByteArray>
#include <QImage>
#include <QRegion>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class ExcelPropertyBag;

// The capture's undo history, one slot per snapshot; slot 0 is never used.
//
// Slot 1 holds the unannotated capture packed whole by the picture bag. Every
// later slot holds what one stroke changed: the pixels of the area it may touch
// (a thin band along the shape), before and after the stroke, gathered into one
// strip, until a worker thread has packed the strips' difference (exclusive or,
// so one block serves undo and redo) with the bag. A stroke touches a small
// part of a full-screen picture: the history of a noisy photo stays small, and
// undo and redo rewrite only that part. Packing happens in the order of the
// strokes; undo and redo work from the unpacked pixels while a slot's packing
// is still to come.
//
// All calls come from one thread (the capture window's); only the packing runs
// elsewhere.
class SnapshotHistory
{
public:
    SnapshotHistory() = default;
    ~SnapshotHistory();
    SnapshotHistory(const SnapshotHistory&) = delete;
    SnapshotHistory& operator=(const SnapshotHistory&) = delete;

    std::size_t size() const;
    // Keeps slots 0..n-1; the rest are forgotten, packings still to come for
    // them included.
    void resize(std::size_t n);
    // Slot i's packed block (waits for its packing if that is still to come).
    const QByteArray& operator[](std::size_t i) const;

    // Slot i = the whole picture, packed now.
    void storeWhole(std::size_t i, const ExcelPropertyBag& bag, const QImage& picture);
    // The pixels of a 32-bit picture under `pixels` (picture pixels), one
    // rectangle after the other, row by row, in one strip.
    static QImage gather(const QImage& picture, const QRegion& pixels);

    // Slot i = one stroke's change: `before` and `after` are the strips that
    // gather() made of the picture's `pixels` before and after it; `area` is
    // the window area that shows them. Both may be null for a stroke that
    // changed nothing. Packed in the background; when a few packings are
    // already waiting, this waits for the oldest.
    void storeChange(std::size_t i, const ExcelPropertyBag& bag, const QImage& before, const QImage& after,
                     const QRegion& pixels, const QRegion& area);

    // `picture` shows snapshot i; afterwards it shows snapshot i - 1 (undo).
    // Returns the window area that changed.
    QRegion stepBack(std::size_t i, QImage& picture) const;
    // `picture` shows snapshot i - 1; afterwards it shows snapshot i (redo).
    QRegion stepForward(std::size_t i, QImage& picture) const;
    // Snapshot i rebuilt from slot 1 (device pixel ratio 1).
    QImage rebuild(std::size_t i) const;

    // Waits until every packing has been done.
    void waitForPacks() const;
    // While held, no packing starts (tests look at the history in between).
    void holdPacking(bool hold);
    // Bytes the slots hold: packed blocks and pixels still to be packed.
    qint64 bytes() const;

private:
    struct Slot {
        quint64 id = 0;
        QByteArray block;    // the whole picture, or the packed change
        QImage before;       // a change still to be packed
        QImage after;
        QRegion pixels;      // where the change is, in picture pixels
        QRegion area;        // where it shows, in window pixels
        bool change = false;
        bool packing = false; // queued or being packed
    };
    struct Job {
        quint64 id = 0;
        std::size_t index = 0;
        const ExcelPropertyBag* bag = nullptr;
        QImage before;
        QImage after;
    };

    void work();
    bool live(const Job& job) const;
    Slot copyOf(std::size_t i) const;
    QRegion step(std::size_t i, QImage& picture, bool back) const;

    std::vector<Slot> m_slots;
    std::deque<Job> m_jobs;
    const ExcelPropertyBag* m_bag = nullptr;
    quint64 m_nextId = 0;
    int m_packing = 0;
    bool m_stop = false;
    bool m_held = false;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    mutable std::condition_variable m_done;
    std::thread m_worker;
};
