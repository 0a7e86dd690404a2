#include "browser/PageScript.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace PageScript {

namespace {

// Starts every report; an escape character keeps page messages from looking alike.
const QString Marker = QStringLiteral("\x1bqarn:");

const char* const Body = R"JS((function (markHandled) {
  'use strict';
  // Taken before any page script runs, so a page that replaces them cannot mute us.
  var debug = console.debug.bind(console), stringify = JSON.stringify;
  var isTop = window.top === window;
  function send(o) { try { debug(MARKER + stringify(o)); } catch (e) {} }
  function count() {
    try { return window.top.document.getElementsByTagName('*').length; } catch (e) { return -1; }
  }
  if (isTop) {
    document.addEventListener('DOMContentLoaded', function () { send({k: 'loaded', n: count()}); });
    window.addEventListener('load', function () { send({k: 'loaded', n: count()}); });
  }
  var open = window.open;
  window.open = function (url, target, features) {
    send({k: 'opening', n: count(), f: features === undefined || features === null ? null : String(features)});
    return open.apply(this || window, arguments);
  };
  var close = window.close;
  window.close = function () {
    var r = close.apply(this || window, arguments);
    // The engine closes only windows that a script opened; it says so by leaving closed false.
    if (isTop && !window.closed) send({k: 'closeRefused'});
    return r;
  };
  // Which of position and size a page's own window request means: the engine
  // repeats a position it may not yet know has changed.
  [['moveTo', true, false], ['moveBy', true, false], ['resizeTo', false, true], ['resizeBy', false, true]]
    .forEach(function (m) {
      var original = window[m[0]];
      window[m[0]] = function () {
        if (isTop) send({k: 'window', move: m[1], size: m[2]});
        return original.apply(this || window, arguments);
      };
    });
  document.addEventListener('click', function (e) {
    var t = e.target, a = t && t.closest ? t.closest('a[target], area[target]') : null;
    if (a) send({k: 'opening', n: count(), f: null});
  }, true);
  document.addEventListener('submit', function (e) {
    if (e.target && e.target.target) send({k: 'opening', n: count(), f: null});
  }, true);
  window.addEventListener('error', function (e) {
    if (!(e instanceof ErrorEvent)) return;
    send({k: 'error', m: String(e.message), u: String(e.filename || ''), l: e.lineno | 0, h: markHandled});
    if (markHandled) e.preventDefault();
  });
}))JS";

}

QString source(bool markErrorsHandled)
{
    QString text = QString::fromUtf8(Body);
    text.replace(QStringLiteral("MARKER"), QStringLiteral("'\\u001bqarn:'"));
    return text + (markErrorsHandled ? u"(true);" : u"(false);");
}

std::optional<Report> decode(const QString& consoleMessage)
{
    if (!consoleMessage.startsWith(Marker))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(consoleMessage.mid(Marker.size()).toUtf8()).object();
    const QString kind = o.value(u"k").toString();
    Report r;
    r.elementCount = o.value(u"n").toInt(-1);
    if (kind == u"loaded") {
        r.kind = Report::Loaded;
    } else if (kind == u"opening") {
        r.kind = Report::Opening;
        if (o.value(u"f").isString())
            r.features = o.value(u"f").toString();
    } else if (kind == u"window") {
        r.kind = Report::WindowRequest;
        r.moves = o.value(u"move").toBool();
        r.sizes = o.value(u"size").toBool();
    } else if (kind == u"closeRefused") {
        r.kind = Report::CloseRefused;
    } else if (kind == u"error") {
        r.kind = Report::ScriptError;
        r.message = o.value(u"m").toString();
        r.source = o.value(u"u").toString();
        r.line = o.value(u"l").toInt();
        r.handled = o.value(u"h").toBool();
    } else {
        return std::nullopt;
    }
    return r;
}

}
