// The annotation history: snapshot 1 is the unannotated capture, every committed
// stroke pushes one more; undo and redo move through them, and undo below the
// first snapshot drops the selection. The picture always shows the snapshot
// HistoryCount names, so undo and redo only rewrite what one stroke changed.
#include "capture/Screenshot.h"

#include "annotate/OptionsBar.h"
#include "capture/CaptureToolbar.h"
#include "capture/SelectionHandle.h"
#include "output/ExcelPropertyBag.h"

#include <QLabel>

void Screenshot::pushSnapshot(const QImage& before, const QImage& after, const QRegion& pixels, const QRegion& area)
{
    HistoryCount = HistoryCount + 1;
    HistoryTop = HistoryCount;
    History.resize(size_t(HistoryCount) + 1); // redo entries beyond it are forgotten
    if (!PictureBag)
        PictureBag = std::make_unique<ExcelPropertyBag>();
    History.storeChange(size_t(HistoryCount), *PictureBag, before, after, pixels, area);
}

void Screenshot::historyBack()
{
    HistoryCount = HistoryCount - 1;
    if (HistoryCount > 0) {
        update(History.stepBack(size_t(HistoryCount) + 1, Picture));
        return;
    }
    // Below the unannotated capture: the selection goes and a new one can be
    // drawn; the picture stays the capture.
    Mode = QStringLiteral("draw");
    setShape1Visible(false);
    Picture1->hide();
    Picture2->hide();
    LblPos->hide();
    lblInfo->hide();
    moveShape1({Shape1().Left, Shape1().Top, 0, 0});
    for (SelectionHandle* h : Image1)
        h->hide();
    HistoryCount = 1;
    dropTool();
}

void Screenshot::historyForward()
{
    HistoryCount = HistoryCount + 1;
    if (HistoryCount > HistoryTop) {
        HistoryCount = HistoryTop;
        return;
    }
    update(History.stepForward(size_t(HistoryCount), Picture));
}
