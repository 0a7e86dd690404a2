#pragma once

#include <QByteArray>
#include <QImage>

// Packs a picture into a self-contained block of bytes (one property, "pic") and
// back; the capture history keeps one block per annotation step.
class ExcelPropertyBag
{
public:
    // Replaces `block` with the packed picture.
    void WriteP(QByteArray& block, const QImage& picture) const;
    // The picture stored in a block made by WriteP; a null image for any other block.
    QImage ReadP(const QByteArray& block) const;
};
