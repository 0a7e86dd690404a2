#pragma once

#include <QString>

// The script that hands a picture to the web system's instant messenger. It
// runs in the top-level window of the page shown in the main window.
namespace HandOverScript {

// `text` as a single-quoted JavaScript string literal that evaluates to exactly
// `text`: quotes, backslashes, line breaks and other control characters are
// escaped, so nothing in it can end the literal.
QString stringLiteral(const QString& text);

// eval('ifr'+document.getElementById('txtImMenuId').value).ActiveWindow
//   .GetHtmlWindow().VovAZ.Base64(<path>,<data>);window.focus();
// with the path in forward-slash form; both arguments as string literals.
QString script(const QString& localPath, const QString& base64);

}
