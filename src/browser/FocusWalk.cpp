#include "browser/FocusWalk.h"

#include <QVariantMap>

namespace FocusWalk {

QString script(Variant variant)
{
    // A level that throws (a frame of another origin) stops the walk there.
    static const QString body = QStringLiteral(R"JS((function (popUp) {
  var top = document, docs = [top], s = '', i = 0, stopped = false;
  if (!top || !top.activeElement) return {id: '', focused: -1};
  s = top.activeElement.id || '';
  while (i <= 8) {
    try {
      if (!s) { stopped = true; break; }
      var d = docs[i];
      if (!d) { stopped = true; break; }
      var frames = d.querySelectorAll('frame, iframe');
      if (frames.length < 1) { stopped = true; break; }
      var sub = null;
      for (var k = 0; k < frames.length; k++) {
        if (frames[k].getAttribute('name') === s) { sub = frames[k].contentDocument; break; }
      }
      if (!sub) { stopped = true; break; }
      docs[i + 1] = sub;
      s = (sub.activeElement && sub.activeElement.id) || '';
      i++;
    } catch (e) { stopped = true; break; }
  }
  var level = stopped ? ((popUp || s) ? i : -1) : 0;
  if (level >= 0) {
    try { docs[level].activeElement.focus(); } catch (e) { level = -1; }
  }
  return {id: s, focused: level};
}))JS");
    return body + (variant == Variant::PopUp ? u"(true)" : u"(false)");
}

Result result(const QVariant& scriptValue)
{
    const QVariantMap map = scriptValue.toMap();
    if (!map.contains(QStringLiteral("focused")))
        return {};
    return {map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("focused")).toInt()};
}

}
