#include "browser/PageScript.h"


namespace PageScript {

namespace {

// The node that carries the hooks' reports to the reporter: a comment, since
// the new document may have no element yet. Whichever of the two scripts runs
// first puts it into the document, the other one takes it out again; the
// engine runs both before any script of the page, and promises no order.
const QString PortTag = QStringLiteral("qarn-report-port");

const char* const Meet = R"JS(function () {
    for (var n = document.firstChild; n; n = n.nextSibling)
      if (n.nodeType === 8 && n.nodeValue === TAG) { document.removeChild(n); return n; }
    var port = document.createComment(TAG);
    document.appendChild(port);
    return port;
  })JS";

const char* const Hooks = R"JS((function (markHandled) {
  'use strict';
  // Taken before any script of the page runs, so a page that replaces them cannot reach the port.
  var apply = Reflect.apply, dispatch = EventTarget.prototype.dispatchEvent, Custom = CustomEvent,
      stringify = JSON.stringify, preventDefault = Event.prototype.preventDefault, ErrorEv = ErrorEvent,
      toText = String;
  var port = (MEET)();
  function tell(o) {
    try { apply(dispatch, port, [new Custom(TAG, {detail: stringify(o)})]); } catch (e) {}
  }
  var open = window.open;
  window.open = function (url, target, features) {
    tell({k: 'opening', f: features === undefined || features === null ? null : toText(features)});
    return apply(open, this || window, arguments);
  };
  var print = window.print;
  window.print = function () {
    tell({k: 'print'});
    return apply(print, this || window, arguments);
  };
  var close = window.close;
  window.close = function () {
    var r = apply(close, this || window, arguments);
    tell({k: 'close'});
    return r;
  };
  // Which of position and size a page's own window request means: the engine
  // repeats a position it may not yet know has changed.
  [['moveTo', true, false], ['moveBy', true, false], ['resizeTo', false, true], ['resizeBy', false, true]]
    .forEach(function (m) {
      var original = window[m[0]];
      window[m[0]] = function () {
        tell({k: 'window', move: m[1], size: m[2]});
        return apply(original, this || window, arguments);
      };
    });
  window.addEventListener('error', function (e) {
    if (!e.isTrusted || !(e instanceof ErrorEv)) return;
    tell({k: 'error', m: toText(e.message), u: toText(e.filename || ''), l: e.lineno | 0, h: markHandled});
    if (markHandled) apply(preventDefault, e, []);
  });
}))JS";

const char* const Reporter = R"JS((function () {
  'use strict';
  var isTop = window.top === window, transport = null, sent = 0;
  if (isTop && window.qt && window.qt.webChannelTransport) {
    transport = window.qt.webChannelTransport;
    transport.onmessage = function () {}; // the host's answers carry nothing
  }
  // Only the top document talks to the host, with the count of its own elements.
  function post(o) {
    if (!transport) return;
    o.n = document.getElementsByTagName('*').length;
    try {
      transport.send(JSON.stringify({type: 6, object: RECEIVER, method: METHOD, args: [o], id: ++sent}));
    } catch (e) {}
  }
  if (isTop) Object.defineProperty(window, TAG, {value: post});
  function send(o) {
    if (isTop) return post(o);
    // Frames of the page's origin hand their reports up; another origin cannot reach them.
    try { window.top[TAG](o); } catch (e) {}
  }
  var port = (MEET)();
  port.addEventListener(TAG, function (e) {
    var r;
    try { r = JSON.parse(e.detail); } catch (x) { return; }
    if (!r || typeof r !== 'object') return;
    if (r.k === 'opening') send({k: 'opening', f: typeof r.f === 'string' ? r.f : null});
    else if (r.k === 'window' && isTop) send({k: 'window', move: r.move === true, size: r.size === true});
    // The engine closes only windows that a script opened; it says so by leaving closed false.
    else if (r.k === 'close' && isTop && !window.closed) send({k: 'closeRefused'});
    // Only the top document's own print call: a frame must not print the page it sits in.
    else if (r.k === 'print' && isTop) send({k: 'print'});
    else if (r.k === 'error') send({k: 'error', m: String(r.m), u: String(r.u), l: r.l | 0, h: r.h === true});
  });
  if (isTop) {
    document.addEventListener('DOMContentLoaded', function () { send({k: 'loaded'}); });
    window.addEventListener('load', function () { send({k: 'loaded'}); });
  }
  document.addEventListener('click', function (e) {
    var t = e.target, a = t && t.closest ? t.closest('a[target], area[target]') : null;
    if (a) send({k: 'opening', f: null});
  }, true);
  document.addEventListener('submit', function (e) {
    if (e.target && e.target.target) send({k: 'opening', f: null});
  }, true);
})();)JS";

QString quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

QString fill(const char* body)
{
    QString text = QString::fromUtf8(body);
    text.replace(QStringLiteral("MEET"), QString::fromUtf8(Meet));
    text.replace(QStringLiteral("TAG"), quoted(PortTag));
    text.replace(QStringLiteral("RECEIVER"), quoted(QString::fromLatin1(ReceiverName)));
    text.replace(QStringLiteral("METHOD"), quoted(QString::fromLatin1(ReceiverMethod)));
    return text;
}

}

QString hookSource(bool markErrorsHandled)
{
    return fill(Hooks) + (markErrorsHandled ? u"(true);" : u"(false);");
}

QString reporterSource()
{
    return fill(Reporter);
}

std::optional<Report> decode(const QJsonObject& o)
{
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
    } else if (kind == u"print") {
        r.kind = Report::PrintAsked;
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
