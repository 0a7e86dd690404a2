// The title announces a new message ("来消息了") while the server says there is
// one (GET /api/state, polled every 300 ms); it goes back when that is cleared.
(function () {
  var base = document.title;
  function poll() {
    fetch('/api/state', {cache: 'no-store'})
      .then(function (r) { return r.json(); })
      .then(function (s) {
        var want = s.notify ? base + ' - 来消息了' : base;
        if (document.title !== want) document.title = want;
      })
      .catch(function () {})
      .then(function () { setTimeout(poll, 300); });
  }
  poll();
})();

function setNotify(on) { fetch('/api/notify?on=' + (on ? 1 : 0), {method: 'POST'}); }
