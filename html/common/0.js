// Scripts of the offline collection site: the sortable group tables of
// "list.html", its tabs, and the person lists of the profile pages. The
// export fills in the groups; everything else is fixed. The site works from
// disk: it reads no file by script (data files are loaded as scripts that
// call TRV_crosslinkData) and reaches other pages only by links and messages.

var TRV_GroupCount = %CollectionTypeNumer%;

// ---- sortable tables ----

// A table whose body rows sort on a click on a column head. types names how
// each column compares: 'CaseInsensitiveString', 'String' or 'Number'. The
// head of every column shows an arrow picture (the list writes one into each
// head; a head without one gets it here), "Images/blank.png" while the table
// is not sorted by it. Every table is kept in TRV_tables.
var TRV_tables = [];
function SortableTable(table, types) {
  this.table = table;
  this.types = types || [];
  this.sortColumn = -1;
  this.descending = false;
  this.onsort = null;
  this.first = null;
  if (!table || !table.tHead) return;
  TRV_tables.push(this);
  var self = this;
  var heads = table.tHead.rows[0].cells;
  for (var i = 0; i < heads.length; i++) {
    if (!TRV_sortArrow(heads[i])) {
      var img = document.createElement('img');
      img.setAttribute('src', 'Images/blank.png');
      img.setAttribute('alt', '');
      img.className = 'sortarrow';
      heads[i].appendChild(img);
    }
    heads[i].style.cursor = 'pointer';
    heads[i].onclick = (function (column) {
      return function () { self.sort(column); };
    })(i);
    TRV_keyboardClick(heads[i]);
  }
}

// The arrow picture of a column head, or null.
function TRV_sortArrow(head) {
  var imgs = head.getElementsByTagName('img');
  for (var i = 0; i < imgs.length; i++)
    if ((' ' + imgs[i].className + ' ').indexOf(' sortarrow ') >= 0) return imgs[i];
  return null;
}

// Makes an element that acts on a click reachable with Tab and pressed with
// Enter or the space bar, as a button is.
function TRV_keyboardClick(element) {
  if (!element || element.getAttribute('tabindex') !== null) return;
  element.setAttribute('tabindex', '0');
  element.addEventListener('keydown', function (e) {
    if (e.target !== element || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    element.click();
  }, false);
}

// The text a cell sorts by: the title column sorts by the hidden sort key of
// the row (its last cell), the others by their own text.
SortableTable.prototype.cellKey = function (row, column) {
  var cells = row.cells;
  var cell = column === 0 && cells.length > 2 ? cells[cells.length - 1] : cells[column];
  if (!cell) return '';
  var text = cell.textContent;
  if (column !== 0 || cells.length <= 2) {
    var first = cell.firstChild;
    if (first && first.nodeType === 3) text = first.nodeValue;
  }
  return text.replace(/^\s+|\s+$/g, '');
};

SortableTable.prototype.compare = function (a, b, type) {
  if (type === 'Number') {
    var x = parseFloat(a), y = parseFloat(b);
    if (isNaN(x)) x = -Infinity;
    if (isNaN(y)) y = -Infinity;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (type === 'CaseInsensitiveString') {
    a = a.toLowerCase();
    b = b.toLowerCase();
  }
  return a < b ? -1 : a > b ? 1 : 0;
};

// Sorts by column: descending true or false, or null to turn the order of
// the sorted column round (a new column starts ascending).
SortableTable.prototype.sort = function (column, descending, type) {
  if (!this.table || !this.table.tBodies.length) return;
  if (descending === null || descending === undefined)
    descending = column === this.sortColumn ? !this.descending : false;
  type = type || this.types[column] || 'CaseInsensitiveString';
  var body = this.table.tBodies[0];
  var rows = [];
  for (var i = 0; i < body.rows.length; i++) rows.push(body.rows[i]);
  var self = this;
  var keyType = this.types[this.types.length - 1] || 'CaseInsensitiveString';
  rows.sort(function (r1, r2) {
    var c = self.compare(self.cellKey(r1, column), self.cellKey(r2, column), type);
    if (descending) c = -c;
    // Equal values keep the title order, whichever way the column runs.
    if (c === 0 && column !== 0) c = self.compare(self.cellKey(r1, 0), self.cellKey(r2, 0), keyType);
    return c;
  });
  for (var j = 0; j < rows.length; j++) body.appendChild(rows[j]);
  this.markSorted(column, descending);
};

// Shows the table as sorted by column (the arrow of its head) without
// moving a row: for rows written in that order already.
SortableTable.prototype.markSorted = function (column, descending) {
  if (!this.table || !this.table.tHead) return;
  this.sortColumn = column;
  this.descending = !!descending;
  var heads = this.table.tHead.rows[0].cells;
  for (var k = 0; k < heads.length; k++) {
    var arrow = TRV_sortArrow(heads[k]);
    if (!arrow) continue;
    arrow.setAttribute('src', k !== column ? 'Images/blank.png'
                                           : descending ? 'Images/downsimple.png' : 'Images/upsimple.png');
  }
  if (typeof this.onsort === 'function') this.onsort(this);
};

// Keeps the order the table shows now as its first order.
SortableTable.prototype.remember = function () {
  if (!this.table || !this.table.tBodies.length) return;
  var body = this.table.tBodies[0];
  var rows = [];
  for (var i = 0; i < body.rows.length; i++) rows.push(body.rows[i]);
  this.first = { rows: rows, column: this.sortColumn, descending: this.descending };
};

// Shows the rows in the first order again, with its arrow.
SortableTable.prototype.restore = function () {
  if (!this.first) return;
  var body = this.table.tBodies[0];
  for (var i = 0; i < this.first.rows.length; i++) body.appendChild(this.first.rows[i]);
  this.markSorted(this.first.column, this.first.descending);
};

// Rows of every group table in alternating colours.
function colourTables() {
  var tables = document.getElementsByTagName('table');
  for (var t = 0; t < tables.length; t++) {
    var body = tables[t].tBodies[0];
    if (!body) continue;
    for (var i = 0; i < body.rows.length; i++)
      body.rows[i].className = body.rows[i].className.replace(/\s*\b(odd|even)\b/g, '') + (i % 2 ? ' even' : ' odd');
  }
}

// Sorts every group table again as it is sorted now (by number or by title,
// in the same direction), from a page of the profiles frame or from the list.
// Only a window whose parent shows the list has its tables: any other (a
// page opened alone, or one that may not look into the list's document)
// has nothing to sort.
function TRV_resortLists() {
  var doc = null;
  try {
    doc = window.parent.document;
  } catch (e) {
    return;
  }
  if (!doc || !doc.getElementById('collectionlisting') || !window.parent.TRV_tables) return;
%CollectionTypes%
}

// ---- tabs and links of the list ----

// Shows group n: its table and its tab; the other groups are hidden.
function changetab(n) {
  var listing = document.getElementById('collectionlisting');
  var menu = document.getElementById('collectiontypemenu');
  if (!listing) return false;
  var tables = [];
  for (var c = listing.firstChild; c; c = c.nextSibling)
    if (c.nodeName === 'TABLE') tables.push(c);
  for (var i = 0; i < tables.length; i++) tables[i].style.display = i === n ? '' : 'none';
  if (menu) {
    var tabs = menu.getElementsByTagName('li');
    for (var j = 0; j < tabs.length; j++) tabs[j].className = j === n ? 'selected' : '';
  }
  TRV_currentTab = n;
  return false;
}
var TRV_currentTab = 0;

// A title of the list was clicked: it is marked, and the link opens the page
// in the profiles frame.
function jslink(link) {
  var marked = document.querySelectorAll ? document.querySelectorAll('a.current') : [];
  for (var i = 0; i < marked.length; i++) marked[i].className = '';
  link.className = 'current';
  return true;
}

// Box sets open and close their child lists with a click beside the title.
function TRV_toggleBoxSet(e) {
  var cell = e.target;
  if (!cell || cell.nodeName !== 'TD' || cell.className.indexOf('boxset') < 0) return;
  cell.className = cell.className.indexOf('open') < 0 ? 'boxset open' : 'boxset';
}

// ---- person cross-links ----

// displayCrossLink('person-' + key): loads the data file of the person's
// first two characters and lists the pages the person is credited in:
// in the list beside the frame when the page is shown there, else on the page.
var TRV_pendingPerson = null;
var TRV_loadedData = {};

function TRV_personFile(key) {
  return 'people-' + key.substring(0, 2) + '.js';
}

function TRV_baseFolder() {
  // Pages of the site lie one folder below the site (Profiles, Episodes).
  var path = window.location.pathname;
  return /\/(Profiles|Episodes)\/[^\/]*$/.test(path) ? '../' : '';
}

function displayCrossLink(person) {
  var key = String(person).replace(/^person-/, '');
  var text = '';
  var ev = window.event;
  if (ev && ev.target && ev.target.textContent) text = ev.target.textContent;
  TRV_pendingPerson = { key: key, name: text };
  var file = TRV_personFile(key);
  if (TRV_loadedData[file]) {
    TRV_showPerson(TRV_loadedData[file].entries, TRV_loadedData[file].titles);
    return false;
  }
  var script = document.createElement('script');
  script.setAttribute('type', 'text/javascript');
  script.setAttribute('charset', 'utf-8');
  script.src = TRV_baseFolder() + 'crosslink/' + encodeURIComponent(file);
  script.onerror = function () { TRV_showPages(TRV_pendingPerson, []); };
  script.setAttribute('data-file', file);
  document.getElementsByTagName('head')[0].appendChild(script);
  return false;
}

// Called by every cross-link data file with its object of keys to arrays of
// page names and the titles of those pages.
function TRV_crosslinkData(data, titles) {
  var entries = data && data.length ? data[0] : {};
  titles = titles || {};
  if (TRV_pendingPerson) TRV_loadedData[TRV_personFile(TRV_pendingPerson.key)] = { entries: entries, titles: titles };
  TRV_showPerson(entries, titles);
}

function TRV_showPerson(entries, titles) {
  var person = TRV_pendingPerson;
  if (!person) return;
  var pages = Object.prototype.hasOwnProperty.call(entries, person.key) ? entries[person.key] : [];
  TRV_showPages(person, pages, titles);
}

// A page of the data as its address below the site: a profile's page name,
// or "Episodes/" and an episode's.
function TRV_pageAddress(page) {
  var episode = /^Episodes\/(.*)$/.exec(page);
  return episode ? 'Episodes/' + encodeURIComponent(episode[1]) + '.html'
                 : 'Profiles/' + encodeURIComponent(page) + '.html';
}

// A page's title from the data file's titles, else its name.
function TRV_pageTitle(titles, page) {
  return titles && Object.prototype.hasOwnProperty.call(titles, page) ? String(titles[page]) : page;
}

function TRV_showPages(person, pages, titles) {
  var unique = [], named = {};
  for (var i = 0; i < pages.length; i++) {
    var page = String(pages[i]);
    if (unique.indexOf(page) >= 0) continue;
    unique.push(page);
    named[page] = TRV_pageTitle(titles, page);
  }
  if (window.parent !== window) {
    window.parent.postMessage({ trv: 'crosslink', name: person.name, key: person.key, pages: unique, titles: named },
                              '*');
    return;
  }
  TRV_personPanel(document, person.name, unique, function (page) {
    return { href: TRV_baseFolder() + TRV_pageAddress(page), text: named[page], target: '' };
  });
}

// Shows (or replaces) the panel of a person's profiles in doc; link(page)
// gives each entry's address, text and target.
function TRV_personPanel(doc, name, pages, link) {
  var panel = doc.getElementById('crosslinkpanel');
  if (!panel) {
    panel = doc.createElement('div');
    panel.id = 'crosslinkpanel';
    panel.setAttribute('style', 'position: fixed; top: 8px; right: 8px; min-width: 12em; max-width: 40%; max-height: 80%; ' +
                       'overflow: auto; background: #fff; color: #000; border: 1px solid #888; padding: 6px; ' +
                       'font: 12px sans-serif; z-index: 1000;');
    doc.body.appendChild(panel);
  }
  while (panel.firstChild) panel.removeChild(panel.firstChild);
  var close = doc.createElement('a');
  close.href = '#';
  close.className = 'crosslinkclose';
  close.appendChild(doc.createTextNode('\u00d7'));
  close.setAttribute('style', 'float: right; text-decoration: none;');
  close.onclick = function () { panel.parentNode.removeChild(panel); return false; };
  panel.appendChild(close);
  var head = doc.createElement('div');
  head.className = 'crosslinkname';
  head.setAttribute('style', 'font-weight: bold;');
  head.appendChild(doc.createTextNode(name || ''));
  panel.appendChild(head);
  var list = doc.createElement('ul');
  for (var i = 0; i < pages.length; i++) {
    var target = link(pages[i]);
    var item = doc.createElement('li');
    var a = doc.createElement('a');
    a.href = target.href;
    if (target.target) a.target = target.target;
    a.appendChild(doc.createTextNode(target.text));
    item.appendChild(a);
    list.appendChild(item);
  }
  panel.appendChild(list);
}

// In the list: the profiles frame asks for a person's profiles. Only
// messages of that frame are taken, and only their page names are used.
function TRV_listMessage(e) {
  var frame = window.frames['profiles'];
  if (!frame || e.source !== frame) return;
  var data = e.data;
  if (!data || data.trv !== 'crosslink' || !Array.isArray(data.pages)) return;
  var titles = {};
  var links = document.querySelectorAll('#collectionlisting a[href^="./Profiles/"]');
  for (var i = 0; i < links.length; i++) {
    var m = /^\.\/Profiles\/(.*)\.html$/.exec(links[i].getAttribute('href'));
    if (m) titles[decodeURIComponent(m[1])] = links[i].textContent;
  }
  var pages = [];
  for (var j = 0; j < data.pages.length; j++) pages.push(String(data.pages[j]));
  var sent = data.titles && typeof data.titles === 'object' ? data.titles : {};
  TRV_personPanel(document, String(data.name || ''), pages, function (page) {
    var title = Object.prototype.hasOwnProperty.call(titles, page) ? titles[page] : TRV_pageTitle(sent, page);
    return { href: './' + TRV_pageAddress(page), text: title, target: 'profiles' };
  });
}

// The list's reset button: no person panel, no marked title, every table in
// its first order, the first tab.
function TRV_reset() {
  var panel = document.getElementById('crosslinkpanel');
  if (panel) panel.parentNode.removeChild(panel);
  var marked = document.querySelectorAll('a.current');
  for (var i = 0; i < marked.length; i++) marked[i].className = '';
  for (var t = 0; t < TRV_tables.length; t++) TRV_tables[t].restore();
  changetab(0);
  return false;
}

function TRV_listLoaded() {
  var listing = document.getElementById('collectionlisting');
  if (!listing) return;
  window.addEventListener('message', TRV_listMessage, false);
  listing.addEventListener('click', TRV_toggleBoxSet, false);
  // The tabs and the box sets' twisties take the keyboard too.
  var menu = document.getElementById('collectiontypemenu');
  var tabs = menu ? menu.getElementsByTagName('li') : [];
  for (var i = 0; i < tabs.length; i++) TRV_keyboardClick(tabs[i]);
  var boxSets = listing.querySelectorAll('td.boxset');
  for (var j = 0; j < boxSets.length; j++) TRV_keyboardClick(boxSets[j]);
  // The order the list opens with is the one Reset goes back to.
  for (var t = 0; t < TRV_tables.length; t++) TRV_tables[t].remember();
  colourTables();
  changetab(0);
}
