#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEngineView;

// The small find bar over a page's top right corner: the text to find, next,
// previous and the match count. Esc closes it and clears the highlights.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QWebEngineView* view);

    void open();  // shows the bar with its text selected
    void close(); // hides it and clears the highlights
    void findNext();
    void findPrevious();

    // "3/7", "0/0" while nothing matches, empty before a search.
    QString countText() const;

    void place(); // to the view's top right corner

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void find(bool backward);
    void showResult(const QWebEngineFindTextResult& result);

    QPointer<QWebEngineView> m_view;
    QLineEdit* m_text = nullptr;
    QLabel* m_count = nullptr;
};
