// Window actions that the pages' buttons use and that a test can trigger
// without clicks, from the page address (they start `delay` ms after load):
//   ?act=open&url=/popup/self.html&features=width=400,height=300&target=_blank
//   ?act=close   ?act=move&x=10&y=20   ?act=resize&w=300&h=200
//   ?act=title&text=...   ?act=go&url=...   ?act=error   ?act=move,resize&...
// Pages may add their own actions to DemoActs (login, submit).
// The server hears when a page has loaded (GET /api/loaded) and what is typed
// into its fields (GET /api/fields), so a test can wait for and read them.
var DemoActs = {
  open: function (url, features, target) {
    return window.open(url || '/popup/self.html', target || '_blank', features || '');
  },
  close: function () { window.close(); },
  move: function (x, y) { window.moveTo(x, y); },
  resize: function (w, h) { window.resizeTo(w, h); },
  title: function (text) { document.title = text; },
  go: function (url) { location.href = url; },
  error: function () { demoFunctionThatDoesNotExist(); }
};

(function () {
  var q = new URLSearchParams(location.search);
  function num(name, fallback) { return parseInt(q.get(name) || fallback, 10); }
  var args = {
    open: function () { return [q.get('url'), q.get('features'), q.get('target')]; },
    move: function () { return [num('x', '100'), num('y', '100')]; },
    resize: function () { return [num('w', '500'), num('h', '400')]; },
    title: function () { return [q.get('text') || '新标题']; },
    go: function () { return [q.get('url') || '/']; }
  };
  function post(what, value) {
    fetch('/api/' + what, {
      method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(value)
    });
  }
  addEventListener('load', function () {
    post('loaded', {url: location.href, title: document.title, top: window === top});
    var acts = (q.get('act') || '').split(',').filter(Boolean);
    if (!acts.length) return;
    setTimeout(function () {
      acts.forEach(function (a) { DemoActs[a].apply(null, args[a] ? args[a]() : []); });
    }, num('delay', '0'));
  });

  document.addEventListener('input', function (e) {
    var t = e.target;
    if (!t.id) return;
    post('field', {page: location.pathname + location.search, id: t.id, value: t.value});
  }, true);
})();
