#include "browser/FindBar.h"

#include "browser/HostLog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

FindBar::FindBar(QWebEngineView* view)
    : QWidget(view)
    , m_view(view)
    , m_text(new QLineEdit(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(QStringLiteral("查找"));
    m_text->setClearButtonEnabled(true);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("000/000")));
    auto* previous = new QToolButton(this);
    previous->setText(QStringLiteral("↑"));
    previous->setToolTip(QStringLiteral("上一个 (Shift+Enter)"));
    auto* next = new QToolButton(this);
    next->setText(QStringLiteral("↓"));
    next->setToolTip(QStringLiteral("下一个 (Enter)"));
    auto* closer = new QToolButton(this);
    closer->setText(QStringLiteral("×"));
    closer->setToolTip(QStringLiteral("关闭 (Esc)"));
    layout->addWidget(m_text);
    layout->addWidget(m_count);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(closer);
    connect(m_text, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(m_text, &QLineEdit::returnPressed, this,
            [this] { find(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(closer, &QToolButton::clicked, this, &FindBar::close);
    hide();
}

void FindBar::place()
{
    if (!m_view)
        return;
    resize(sizeHint().expandedTo(QSize(320, 0)));
    move(qMax(0, m_view->width() - width() - 16), 0);
}

void FindBar::open()
{
    place();
    show();
    raise();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    if (!m_text->text().isEmpty())
        find(false);
}

void FindBar::close()
{
    qCDebug(lcHost) << "find closed";
    hide();
    m_count->clear();
    if (m_view) {
        m_view->findText(QString());
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

void FindBar::findNext()
{
    find(false);
}

void FindBar::findPrevious()
{
    find(true);
}

QString FindBar::countText() const
{
    return m_count->text();
}

void FindBar::find(bool backward)
{
    if (!m_view)
        return;
    const QPointer<FindBar> self(this);
    m_view->findText(m_text->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                     [self](const QWebEngineFindTextResult& result) {
                         if (self)
                             self->showResult(result);
                     });
}

void FindBar::showResult(const QWebEngineFindTextResult& result)
{
    if (m_text->text().isEmpty()) {
        m_count->clear();
        return;
    }
    m_count->setText(QStringLiteral("%1/%2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    qCDebug(lcHost).noquote() << "find:" << m_text->text() << m_count->text();
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
