#pragma once

#include <QImage>
#include <QWidget>

#include <array>

class ColourSwatch;
class ComboFace;
class OptionsPanel;
class QComboBox;
class QLabel;
class QLineEdit;

// The capture's tool-options bar (Picture2): the font-size chooser (PicFont) and
// the palette (PicColor) with the current colour. The drawing tools read the
// current colour and the size text at the moment they draw.
class OptionsBar : public QWidget
{
    Q_OBJECT
public:
    explicit OptionsBar(QWidget* parent);

    enum Look { Normal = 0, Hover = 1, Pressed = 2 };

    // --- controls -------------------------------------------------------
    OptionsPanel* PicFont = nullptr;
    OptionsPanel* PicColor = nullptr;
    std::array<ColourSwatch*, 17> Pcolor{}; // 0..15 the palette, 16 the current colour
    ComboFace* PicCombox = nullptr;         // the chooser's face
    std::array<QImage, 3> Image4;           // the face's looks, by Look
    QLineEdit* Text1 = nullptr;             // the chosen size, "11" at start
    QLabel* Image3 = nullptr;               // icon beside the face
    QComboBox* Combo1 = nullptr;            // its list is the chooser's list

    // The current colour (0x00BBGGRR) and the size text.
    qint32 currentColour() const;
    QString sizeText() const;
    // Which look the face shows.
    Look faceLook() const { return m_look; }

    // Fits the panels for a tool (the text tool shows the size chooser) and lets
    // the band fill the bar.
    void fitFor(bool textTool);

    // Opens the combo box's list when it is closed, closes it when it is open.
    void OpenCombo(QComboBox* Chwnd);

    // --- handlers -------------------------------------------------------
    void Pcolor_MouseUp(int Index);
    void Pcolor_MouseMove(int Index);
    void PicColor_MouseMove();
    void PicCombox_MouseDown();
    void PicCombox_MouseMove();
    void PicFont_MouseMove();
    void Combo1_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLook(Look look);

    Look m_look = Normal;
    // The release of the press that opened the list: it must not close it.
    bool m_openingRelease = false;
    // Set while the press that closed the list is on its way to the face.
    bool m_closedByPress = false;
};
