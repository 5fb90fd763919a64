#pragma once

// Reads back the document a browser built from a page, as Chromium's
// --dump-dom writes it: the serialisation of the DOM, in which every
// attribute value is quoted and text holds no "<" but as "&lt;".

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linkloom::testing {

struct DomElement {
  std::string name;                                             // in lower case
  std::vector<std::pair<std::string, std::string>> attributes;  // values decoded
  std::string text;  // the decoded text of every node inside it

  // The value of the attribute `name`, or null when it has none.
  const std::string* Attribute(std::string_view attribute) const;
};

// Every element of `html` in document order.
std::vector<DomElement> ParseDumpedDom(std::string_view html);

// `text` with its character references (&amp; &lt; &gt; &quot; &nbsp; and
// numeric ones) replaced by the characters they stand for.
std::string DecodeReferences(std::string_view text);

}  // namespace linkloom::testing
