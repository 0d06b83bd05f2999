// Navigation of the small-screen list: the page holds one list per panel
// (the groups, each group's titles, each box set's children); a link to
// "#id" shows the panel of that id with its title in the toolbar, the back
// button goes to the panel shown before, and the home button to the groups.
(function () {
  var history = [];
  var current = null;

  function panels() {
    var list = [];
    for (var c = document.body.firstChild; c; c = c.nextSibling)
      if (c.nodeName === 'UL' && c.id) list.push(c);
    return list;
  }

  function panel(id) {
    var all = panels();
    for (var i = 0; i < all.length; i++)
      if (all[i].id === id) return all[i];
    return null;
  }

  function show(target, goingBack) {
    if (!target || target === current) return;
    if (current && !goingBack) history.push(current);
    var all = panels();
    for (var i = 0; i < all.length; i++) all[i].className = all[i] === target ? 'current' : '';
    current = target;
    var title = document.getElementById('pageTitle');
    if (title) title.textContent = target.getAttribute('title') || '';
    var back = document.getElementById('backButton');
    if (back) {
      var previous = history.length ? history[history.length - 1] : null;
      back.textContent = previous ? previous.getAttribute('title') || '' : '';
      back.className = previous ? 'button shown' : 'button';
    }
    window.scrollTo(0, 0);
  }

  function start() {
    var first = null, all = panels();
    for (var i = 0; i < all.length && !first; i++)
      if (all[i].getAttribute('selected') === 'true') first = all[i];
    show(first || all[0], true);
    document.body.addEventListener('click', function (e) {
      var a = e.target;
      while (a && a.nodeName !== 'A') a = a.parentNode;
      if (!a) return;
      var href = a.getAttribute('href') || '';
      if (a.id === 'backButton') {
        e.preventDefault();
        if (history.length) show(history.pop(), true);
        return;
      }
      if (href.charAt(0) !== '#') return;
      e.preventDefault();
      // Panels are named as the groups are ("Top 10%" gives "Top10%"): the
      // name is looked up as written, and only then as an encoded address.
      var name = href.substring(1);
      var target = panel(name);
      if (!target) {
        try {
          target = panel(decodeURIComponent(name));
        } catch (err) {
          target = null;
        }
      }
      if (a.id === 'homeButton') history = [];
      show(target, a.id === 'homeButton');
    }, false);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, false);
  else start();
})();
