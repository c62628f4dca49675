/*
 * Supplies the browser script of the web reference as one string. In the browser it reads the
 * index data, from window.qmIndex or else from the JSON text of the element qm-index, and stops if
 * there is neither. From the data it makes one flat list of types and members, which feeds both
 * the index tables and the search; the sidebar is built from the data itself. It must run once the
 * page's elements exist, as it looks them up straight away: search, q and results are required,
 * while side and menu may be absent.
 */
#include "ReferenceScript.h"

namespace qm::surface::reference {

// The data refers by position: t[3] of a type is its chapter in data.c, c[2] of a chapter its
// library in data.l, and t[2] and m[1] are kinds in data.k. Whoever writes the data must keep
// those orders in step. A member's key is its type's key, a slash, and m[2] if given, else its
// name: under "core/classes/Map", ["find", 4] becomes "core/classes/Map/find" and ["find", 4,
// "find-2"] ends in "find-2". These keys must match the element ids in the page, or the links lead
// nowhere.
const char *referenceScript() {
    return R"js((function () {
  'use strict';
  var data = window.qmIndex;
  var inline = document.getElementById('qm-index');
  if (!data && inline) data = JSON.parse(inline.textContent);
  if (!data) return;
  var body = document.body, site = body.hasAttribute('data-root'), root = body.getAttribute('data-root') || '';
  var page = body.getAttribute('data-page') || '';
  // A place on this page is a fragment, so that the browser only scrolls.
  function typeHref(key) { return site && key !== page ? root + key + '.html' : '#' + key; }
  function libHref(key) { return site ? root + key + '.html' : '#' + key; }
  function chapterHref(chapter) { return site ? root + data.l[chapter[2]][0] + '.html#' + chapter[0] : '#' + chapter[0]; }
  function memberHref(type, key) { return site && type[0] !== page ? root + type[0] + '.html#' + key : '#' + key; }

  // Every type and member once, with what the reader sees of it in a result.
  var entries = [];
  data.t.forEach(function (t) {
    var chapter = data.c[t[3]], lib = data.l[chapter[2]];
    entries.push({name: t[1], lower: t[1].toLowerCase(), kind: data.k[t[2]], container: '', lib: chapter[2],
                  what: data.k[t[2]] + ' in ' + lib[1], href: typeHref(t[0])});
    (t[4] || []).forEach(function (m) {
      var key = t[0] + '/' + (m.length > 2 ? m[2] : m[0]);
      entries.push({name: m[0], lower: m[0].toLowerCase(), kind: data.k[m[1]], container: t[1], lib: chapter[2],
                    what: data.k[m[1]] + ' of ' + t[1], href: memberHref(t, key)});
    });
  });
  function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }

  // Each library's index: its types and members by name, one row each. Made when it comes near
  // the window or the page is printed: tens of thousands of rows would hold up the page's start.
  var indexes = document.querySelectorAll('table.index[data-library]');
  function fillIndex(table) {
    if (table.getAttribute('data-filled')) return;
    table.setAttribute('data-filled', 'true');
    var li = -1, wanted = table.getAttribute('data-library');
    data.l.forEach(function (l, i) { if (l[0] === wanted) li = i; });
    var rows = entries.filter(function (e) { return e.lib === li; });
    rows.sort(function (a, b) { return a.lower < b.lower ? -1 : a.lower > b.lower ? 1 : 0; });
    table.tBodies[0].innerHTML = rows.map(function (e) {
      return '<tr><td><a href="' + escape(e.href) + '">' + escape(e.name) + '</a><td>' + escape(e.kind) + '<td>' +
             escape(e.container);
    }).join('');
  }
  if ('IntersectionObserver' in window) {
    var near = new IntersectionObserver(function (changes) {
      changes.forEach(function (c) { if (c.isIntersecting) { fillIndex(c.target); near.unobserve(c.target); } });
    }, {rootMargin: '2000px 0px'});
    indexes.forEach(function (table) { near.observe(table); });
  } else {
    indexes.forEach(fillIndex);
  }
  window.addEventListener('beforeprint', function () { indexes.forEach(fillIndex); });
  // A member's "#" (drawn by the style sheet) gives the address of its entry.
  document.addEventListener('click', function (e) {
    var name = e.target.closest && e.target.closest('.m>h4');
    if (name && !e.target.closest('a')) location.hash = name.parentNode.id;
  });

  // The sidebar: each chapter of the libraries the page belongs to, its types as links.
  var side = document.getElementById('side');
  var links = {};
  if (side) {
    var list = document.createElement('ul');
    data.l.forEach(function (lib, li) {
      if (site && page && page !== lib[0] && page.indexOf(lib[0] + '/') !== 0) return;
      var item = document.createElement('li'), a = document.createElement('a');
      a.href = libHref(lib[0]); a.textContent = lib[1]; a.className = 'lib';
      item.appendChild(a); links[lib[0]] = a;
      var chapters = document.createElement('ul');
      data.c.forEach(function (c, ci) {
        if (c[2] !== li) return;
        var types = data.t.filter(function (t) { return t[3] === ci; });
        var entry = document.createElement('li');
        if (!types.length) {
          var ca = document.createElement('a'); ca.href = chapterHref(c); ca.textContent = c[1];
          entry.appendChild(ca); links[c[0]] = ca;
        } else {
          var details = document.createElement('details'), summary = document.createElement('summary');
          summary.textContent = c[1] + ' (' + types.length + ')';
          details.appendChild(summary);
          var ul = document.createElement('ul');
          types.forEach(function (t) {
            var ti = document.createElement('li'), ta = document.createElement('a');
            ta.href = typeHref(t[0]); ta.textContent = t[1];
            ti.appendChild(ta); ul.appendChild(ti); links[t[0]] = ta;
          });
          details.appendChild(ul); entry.appendChild(details);
        }
        chapters.appendChild(entry);
      });
      item.appendChild(chapters); list.appendChild(item);
    });
    side.appendChild(list);
    side.addEventListener('click', function (e) { if (e.target.closest('a')) body.classList.remove('menu'); });
  }
  var current = null;
  function mark(key) {
    var a = links[key];
    if (!a || a === current) return;
    if (current) current.removeAttribute('aria-current');
    current = a; a.setAttribute('aria-current', 'true');
    var open = a.closest('details');
    if (open) open.open = true;
    var box = side.getBoundingClientRect(), at = a.getBoundingClientRect();
    if (at.top < box.top || at.bottom > box.bottom) side.scrollTop += at.top - box.top - box.height / 3;
  }
  if (site && page) mark(page);
  else if (side && 'IntersectionObserver' in window) {
    var seen = new IntersectionObserver(function (changes) {
      changes.forEach(function (c) { if (c.isIntersecting) mark(c.target.id); });
    }, {rootMargin: '-60px 0px -70% 0px'});
    document.querySelectorAll('main h1[id], main h2[id], main h3[id]').forEach(function (h) { seen.observe(h); });
  }
  var menu = document.getElementById('menu');
  if (menu) menu.addEventListener('click', function () { body.classList.toggle('menu'); });

  // The search.
  var form = document.getElementById('search'), q = document.getElementById('q'), results = document.getElementById('results');
  var shown = [], chosen = -1, Limit = 20;
  function close() { results.hidden = true; chosen = -1; }
  function choose(i) {
    var items = results.querySelectorAll('li[data-i]');
    if (chosen >= 0 && items[chosen]) items[chosen].classList.remove('on');
    chosen = i;
    if (items[i]) { items[i].classList.add('on'); items[i].scrollIntoView({block: 'nearest'}); }
  }
  function find() {
    var text = q.value.trim().toLowerCase();
    results.textContent = ''; shown = []; chosen = -1;
    if (!text) { close(); return; }
    var starts = [], contains = [];
    entries.forEach(function (e) {
      var at = e.lower.indexOf(text);
      if (at === 0) starts.push(e); else if (at > 0) contains.push(e);
    });
    var found = starts.concat(contains);
    shown = found.slice(0, Limit);
    shown.forEach(function (e, i) {
      var li = document.createElement('li'), a = document.createElement('a'), k = document.createElement('span');
      li.setAttribute('data-i', i);
      a.href = e.href; a.textContent = e.name;
      k.className = 'k'; k.textContent = ' \u2014 ' + e.what;
      a.appendChild(k); li.appendChild(a); results.appendChild(li);
    });
    var more = document.createElement('li');
    more.className = 'more';
    more.textContent = !found.length ? 'Nothing found' : found.length > Limit ? (found.length - Limit) + ' more; type more of the name' : found.length + (found.length === 1 ? ' result' : ' results');
    results.appendChild(more);
    results.hidden = false;
    if (shown.length) choose(0);
  }
  // A place in this page is scrolled to below the bar that stays at the top.
  function go(href) {
    close(); q.blur();
    if (href.charAt(0) !== '#') { location.href = href; return; }
    var target = document.getElementById(decodeURIComponent(href.slice(1)));
    if (location.hash === href && target) target.scrollIntoView();
    else location.hash = href;
  }
  q.addEventListener('input', find);
  q.addEventListener('focus', function () { if (q.value.trim()) find(); });
  q.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown' && shown.length) { e.preventDefault(); choose(Math.min(chosen + 1, shown.length - 1)); }
    else if (e.key === 'ArrowUp' && shown.length) { e.preventDefault(); choose(Math.max(chosen - 1, 0)); }
    else if (e.key === 'Escape') { e.preventDefault(); if (results.hidden) q.blur(); else close(); }
  });
  form.addEventListener('submit', function (e) {
    e.preventDefault();
    if (shown.length) go(shown[Math.max(chosen, 0)].href);
  });
  results.addEventListener('click', function (e) {
    var a = e.target.closest('a');
    if (!a) return;
    e.preventDefault();
    go(a.getAttribute('href'));
  });
  document.addEventListener('click', function (e) { if (!form.contains(e.target)) close(); });
  document.addEventListener('keydown', function (e) {
    var typing = /^(INPUT|TEXTAREA|SELECT)$/.test(document.activeElement && document.activeElement.tagName);
    if ((e.key === '/' && !typing) || ((e.ctrlKey || e.metaKey) && (e.key === 'k' || e.key === 'K'))) {
      e.preventDefault(); q.focus(); q.select();
    } else if (e.key === 'Escape' && !results.hidden) close();
  });
})();
)js";
}

} // namespace qm::surface::reference
