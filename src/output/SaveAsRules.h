#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What the capture's Save dialog offers and how a chosen name becomes a file type.
namespace SaveAsRules {

struct Entry {
    const char16_t* description; // the text the list shows
    const char16_t* pattern;     // the files it lists
};

inline constexpr std::array<Entry, 5> Entries{{
    {u"JPEG文件(*.jpg;*.jpeg)", u"*.jpg"},
    {u"位图文件(*.bmp)", u"*.bmp"},
    {u"GIF文件(*.gif)", u"*.gif"},
    {u"TIFF文件(*.TIFF)", u"*.tiff"},
    {u"所有文件(*.*)", u"*.*"},
}};

inline const QString Title = QStringLiteral("保存为");
inline const QString DefaultSuffix = QStringLiteral("JPG");
inline constexpr int Preselected = 0; // the JPEG entry

// The entries as Qt name filters: "description (pattern)". With the dialog's
// option to hide filter details the list shows the description alone.
QStringList nameFilters();

// The file type of a chosen name: what follows the last "." of its file name;
// a file name without "." is taken whole.
QString typeOf(const QString& path);

}
