#include "annotate/OptionsBar.h"

#include "annotate/ColourSwatch.h"
#include "annotate/ComboFace.h"
#include "annotate/OptionsBarLayout.h"
#include "annotate/OptionsPanel.h"
#include "annotate/Palette.h"
#include "annotate/TextFont.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

using namespace OptionsBarLayout;

namespace {

// The icon beside the size chooser: a letter A.
QPixmap fontIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = TextFont::font(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    return pm;
}

}

OptionsBar::OptionsBar(QWidget* parent)
    : QWidget(parent)
{
    resize(qRound(pixels(WidthTwips)), qRound(OptionsBarLayout::height()));
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);

    PicFont = new OptionsPanel(this);
    PicFont->setGeometry(toPixels(FontPanelTwips));
    connect(PicFont, &OptionsPanel::mouseMoved, this, &OptionsBar::PicFont_MouseMove);

    // The real combo box lies under the face: only its list is ever seen.
    Combo1 = new QComboBox(PicFont);
    Combo1->setGeometry(toPixels(ComboTwips));
    Combo1->addItems(TextFont::sizes());
    Combo1->setCurrentText(QString::fromUtf16(TextFont::StartSize));
    Combo1->setFocusPolicy(Qt::NoFocus);
    // The list opens below the face, not over it.
    Combo1->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    connect(Combo1, &QComboBox::activated, this, &OptionsBar::Combo1_Click);
    Combo1->view()->window()->installEventFilter(this);

    PicCombox = new ComboFace(PicFont);
    PicCombox->setGeometry(toPixels(FaceTwips));
    for (int i = 0; i < 3; ++i)
        Image4[size_t(i)] = ComboFace::look(i, PicCombox->size(), devicePixelRatioF());
    PicCombox->setPicture(Image4[Normal]);
    connect(PicCombox, &ComboFace::mouseDown, this, &OptionsBar::PicCombox_MouseDown);
    connect(PicCombox, &ComboFace::mouseMoved, this, &OptionsBar::PicCombox_MouseMove);

    Text1 = new QLineEdit(QString::fromUtf16(TextFont::StartSize), PicCombox);
    Text1->setGeometry(toPixels(SizeTextTwips));
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setTextMargins(0, 0, 0, 0);
    Text1->setFont(TextFont::font(8));
    // Presses on the size open the list like presses on the face.
    Text1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image3 = new QLabel(PicFont);
    Image3->setGeometry(toPixels(IconTwips));
    Image3->setPixmap(fontIcon());
    Image3->setAttribute(Qt::WA_TransparentForMouseEvents);

    PicColor = new OptionsPanel(this);
    PicColor->setGeometry(toPixels(ColourPanelTwips));
    connect(PicColor, &OptionsPanel::mouseMoved, this, &OptionsBar::PicColor_MouseMove);
    for (int i = 0; i <= Palette::SwatchCount; ++i) {
        auto* swatch = new ColourSwatch(i, PicColor);
        swatch->setGeometry(swatchRect(i));
        swatch->setBackColor(i == Palette::Current ? Palette::StartColour : Palette::colour(i));
        Pcolor[size_t(i)] = swatch;
        connect(swatch, &ColourSwatch::mouseUp, this, &OptionsBar::Pcolor_MouseUp);
        connect(swatch, &ColourSwatch::mouseMoved, this, &OptionsBar::Pcolor_MouseMove);
    }
}

qint32 OptionsBar::currentColour() const
{
    return Pcolor[Palette::Current]->backColor();
}

QString OptionsBar::sizeText() const
{
    return Text1->text();
}

void OptionsBar::fitFor(bool textTool)
{
    const Fit f = fit(textTool);
    PicFont->setVisible(f.fontPanel);
    PicColor->move(qRound(f.colourLeft), PicColor->y());
    resize(qRound(f.width), height());
    update(); // the band (Shape4) fills the bar's new width
}

void OptionsBar::paintEvent(QPaintEvent*)
{
    // The band Shape4 across the whole bar.
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void OptionsBar::Pcolor_MouseUp(int Index)
{
    Pcolor[Palette::Current]->setBackColor(Pcolor[size_t(Index)]->backColor());
}

void OptionsBar::Pcolor_MouseMove(int Index)
{
    if (Index == Palette::Current) {
        PicColor_MouseMove();
        return;
    }
    Pcolor[size_t(Index)]->setBorderStyle(1);
}

void OptionsBar::PicColor_MouseMove()
{
    for (int i = 0; i < Palette::SwatchCount; ++i)
        Pcolor[size_t(i)]->setBorderStyle(0);
}

void OptionsBar::showLook(Look look)
{
    if (look == m_look)
        return;
    m_look = look;
    PicCombox->setPicture(Image4[look]);
}

void OptionsBar::PicCombox_MouseDown()
{
    showLook(Pressed);
    // The press that closed an open list reaches the face afterwards: the list
    // is to stay closed.
    if (m_closedByPress) {
        m_closedByPress = false;
        return;
    }
    OpenCombo(Combo1);
}

void OptionsBar::PicCombox_MouseMove()
{
    showLook(Hover);
}

void OptionsBar::PicFont_MouseMove()
{
    showLook(Normal);
}

void OptionsBar::Combo1_Click()
{
    Text1->setText(Combo1->currentText());
}

void OptionsBar::OpenCombo(QComboBox* Chwnd)
{
    const bool dropped = Chwnd->view()->isVisible();
    if (!dropped) {
        Chwnd->showPopup();
        m_openingRelease = Chwnd == Combo1;
    } else {
        Chwnd->hidePopup();
    }
}

bool OptionsBar::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* list = Combo1->view()->window();
    if (watched != list)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // The list takes the pointer as it opens, so the release of the press
        // on the face that opened it comes here; a list opened that way stays
        // open until the next press.
        if (std::exchange(m_openingRelease, false))
            return true;
        break;
    case QEvent::MouseButtonPress: {
        m_openingRelease = false;
        // A press outside the open list closes it and may then be passed on to
        // what lies under the pointer; over the face that would open it again.
        const auto* e = static_cast<QMouseEvent*>(event);
        const QPoint onFace = PicCombox->mapFromGlobal(e->globalPosition().toPoint());
        m_closedByPress = !list->rect().contains(e->position().toPoint()) && PicCombox->rect().contains(onFace);
        if (m_closedByPress)
            QTimer::singleShot(0, this, [this] { m_closedByPress = false; });
        break;
    }
    case QEvent::Hide:
        m_openingRelease = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
