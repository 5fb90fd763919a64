#include "render/modern_page_style.h"

namespace linkloom::modern_page {

// Filters the links as the user types (title, address, the address a moved
// link went to, or the name of a folder it is in), and by health when the
// page has a choice of it; hides each section and each list left without a
// match, and counts the matches. "/" focuses the box, Escape empties it; a
// link to a section opens every section around it; the contents beside the
// links are open on a wide screen and folded on a narrow one.
//
// The texts are read once. While a filter is set, <main> is "filtering" and
// shows only the links marked "hit": a keystroke compares strings and moves
// the mark where it must change (a search marks the links that match, not
// the thousands that do not), and emptying the box shows every link by that
// one class, leaving the marks as they were, since without it they change
// no link's look. A mark is set by writing the item's whole class, which
// costs the browser less than a class list's toggle. Typing filters in the
// next frame, before it is drawn: one filter for the keys of one frame, and
// the editor's own layout after a key does not lay out the links too.
// Sections and lists without a match are hidden; those out of view are laid
// out by the browser only when they come near it.
const std::string_view kScript =
    "(function(){\n"
    "var box=document.getElementById('filter'),count=document.getElementById('filter-count'),"
    "health=box.parentElement.querySelector('select');\n"
    "var groups=Array.prototype.slice.call(document.querySelectorAll('details.section,ul.links'));"
    "\n"
    "var place=new Map(),names=groups.map(function(g,i){place.set(g,i);"
    "return g.tagName==='DETAILS'&&g.firstElementChild?g.firstElementChild.textContent:'';});\n"
    "var links=Array.prototype.map.call(document.querySelectorAll('ul.links>li'),function(li){\n"
    "var a=li.firstElementChild,moved=li.querySelector('.moved a'),up=[],"
    "parts=[a.firstChild?a.firstChild.textContent:'',a.getAttribute('href')||'',"
    "moved?moved.getAttribute('href'):''],c=li.classList;\n"
    "for(var e=li.parentElement;e;e=e.parentElement){var k=place.get(e);"
    "if(k!==undefined){up.push(k);if(names[k])parts.push(names[k]);}}\n"
    "return {li:li,text:parts.join('\\u0000').toLowerCase(),up:up,"
    "mark:c.contains('d')?'d':c.contains('m')?'m':'',hit:false,"
    "off:li.className,on:li.className?li.className+' hit':'hit'};});\n"
    "var main=document.querySelector('main');\n"
    "function apply(){\n"
    "var q=box.value.trim().toLowerCase(),want=health?health.value:'',all=!q&&!want,n=0,"
    "hit=new Uint8Array(groups.length),i,j;\n"
    "main.classList.toggle('filtering',!all);\n"
    "if(all)n=links.length;\n"
    "else for(i=0;i<links.length;i++){var l=links[i],"
    "ok=(!q||l.text.indexOf(q)>=0)&&(!want||(l.mark!==''&&want.indexOf(l.mark)>=0));\n"
    "if(ok){n++;for(j=0;j<l.up.length;j++)hit[l.up[j]]=1;}\n"
    "if(ok!==l.hit){l.hit=ok;l.li.className=ok?l.on:l.off;}}\n"
    "for(i=0;i<groups.length;i++){var show=all||hit[i]===1;"
    "if(groups[i].hidden===show)groups[i].hidden=!show;}\n"
    "count.textContent=n+' of '+links.length+(links.length===1?' link':' links');}\n"
    "function reveal(){var id;try{id=decodeURIComponent(location.hash.slice(1));}"
    "catch(x){return;}\n"
    "var t=id&&document.getElementById(id);if(!t)return;\n"
    "for(var e=t;e;e=e.parentElement){if(e.tagName==='DETAILS')e.open=true;}"
    "t.scrollIntoView();}\n"
    "var toc=document.querySelector('nav.toc>details');\n"
    "if(toc){var wide=matchMedia('(min-width:60rem)'),fit=function(){toc.open=wide.matches;};"
    "fit();wide.addEventListener('change',fit);}\n"
    "var frame=0;function soon(){if(!frame)frame=requestAnimationFrame("
    "function(){frame=0;apply();});}\n"
    "box.addEventListener('input',soon);\n"
    "if(health)health.addEventListener('change',apply);\n"
    "box.addEventListener('keydown',function(e){if(e.key==='Escape'){e.preventDefault();"
    "box.value='';apply();}});\n"
    "document.addEventListener('keydown',function(e){\n"
    "if(e.key!=='/'||e.ctrlKey||e.metaKey||e.altKey)return;\n"
    "var f=document.activeElement,tag=f?f.tagName:'';\n"
    "if(tag==='INPUT'||tag==='TEXTAREA'||tag==='SELECT'||(f&&f.isContentEditable))return;\n"
    "e.preventDefault();box.focus();});\n"
    "window.addEventListener('hashchange',reveal);\n"
    "box.parentElement.hidden=false;apply();reveal();\n"
    "})();\n";

}  // namespace linkloom::modern_page
