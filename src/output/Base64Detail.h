#pragma once

#include <QByteArrayView>
#include <QString>

// For tests: the encoder without its vector kernel, which is what machines
// without AVX2 run.
namespace Base64::Detail {

QString EncodeBytesPortable(QByteArrayView bytes);

}
