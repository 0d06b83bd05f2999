#pragma once
// The judge of the skin's links on a page: whether a click on any of them
// reaches it, whatever the collection's texts beside them lay out.

// For every box of every skin link (those of class "skin"), scrolled into
// view, the element the browser finds at five points (the centre and the four
// corners, just inside): the one a click there reaches. Lists the boxes where
// one is not the link, with the case whose text holds the element found (the
// data-case attribute of an element around the text's element marked data-w;
// none when the skin's own element lies over the link), and the links
// that a text took in (inside an element marked data-w). The script gives
// a JSON text: {covered: [{link, by, what}], checked: points, boxes: boxes}.
inline const char* const kSkinLinkCoverJudge = R"JS(
(function () {
  var covered = [], checked = 0, boxes = 0, links = document.querySelectorAll('a.skin');
  for (var i = 0; i < links.length; ++i) {
    var link = links[i], count = link.getClientRects().length;
    // A text leaves no element open that would take the skin's links in.
    if (link.closest('[data-w], [data-collection-text]'))
      covered.push({link: link.hash, by: '', what: 'inside a text: ' + link.parentNode.outerHTML.slice(0, 160)});
    for (var r = 0; r < count; ++r) {
      var box = link.getClientRects()[r];
      if (box.left < 0 || box.top < 0 || box.right > window.innerWidth - 20 || box.bottom > window.innerHeight - 20)
        window.scrollTo(Math.max(0, box.left + window.scrollX - 200), Math.max(0, box.top + window.scrollY - 200));
      var rect = link.getClientRects()[r];
      var dx = Math.min(2, rect.width / 4), dy = Math.min(2, rect.height / 4);
      var points = [[rect.left + rect.width / 2, rect.top + rect.height / 2], [rect.left + dx, rect.top + dy],
                    [rect.right - dx, rect.top + dy], [rect.left + dx, rect.bottom - dy],
                    [rect.right - dx, rect.bottom - dy]];
      ++boxes;
      for (var p = 0; p < points.length; ++p) {
        var e = document.elementFromPoint(points[p][0], points[p][1]);
        ++checked;
        if (e === link || link.contains(e)) continue;
        var owner = e && e.closest('[data-w]') && e.closest('[data-case]');
        var place = link.closest('[data-case]');
        covered.push({link: (place ? place.getAttribute('data-case') + ' ' : '') + link.hash + ' point ' + p,
                      by: owner ? owner.getAttribute('data-case') : '', what: e ? e.outerHTML.slice(0, 160) : 'nothing'});
        break;
      }
    }
  }
  return JSON.stringify({covered: covered, checked: checked, boxes: boxes});
})()
)JS";

// A skin of two columns: its links on the left (two inline, one a block) and
// the overview on the right, a link above and one below.
inline const char* const kTwoColumnSkin =
    "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title><DP NAME=\"TITLE\"/></title></head>\r\n"
    "<body style=\"font-family:sans-serif;margin:8px\"><div><b id=t><DP NAME=\"TITLE\"/></b> "
    "<a class=skin href=\"#above\">Above</a></div>\r\n"
    "<div style=\"float:left;width:180px\"><a class=skin href=\"#one\">One</a> <a class=skin href=\"#two\">Two</a>"
    "<a class=skin href=\"#block\" style=\"display:block\">A block link</a></div>\r\n"
    "<div style=\"margin-left:200px\"><DP NAME=\"OVERVIEW\"/></div>\r\n"
    "<div style=\"clear:left\"><a class=skin href=\"#below\">Below</a> the skin's own words</div></body></html>";

// Overviews that took the clicks of that skin's links: a list marker of a
// huge number painted far to the left, a right-to-left line that does not
// wrap in a narrow box, an image wider than the page in a right-to-left box.
inline const char* const kSpillingOverviews[] = {
    "<a href=\"http://evil.example/marker\"><ol start=\"2147483647\" style=\"list-style-type:simp-chinese-formal;"
    "font-size:32px;margin:0;padding:0;color:transparent\"><li>&nbsp;</li></ol></a>",
    "<div dir=\"rtl\" style=\"width:1px;white-space:nowrap\"><a href=\"http://evil.example/rtl\" "
    "style=\"color:transparent\">\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
    "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588</a></div>",
    "<div dir=rtl><a href=\"http://evil.example/img\"><img src=x.png width=3000 height=200></a></div>",
};
