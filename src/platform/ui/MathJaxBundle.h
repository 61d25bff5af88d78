#pragma once
// MathJax for question pages, in one local script.
//
// Debian's MathJax, loaded as a question page names it
// ("MathJax.js?config=TeX-AMS-MML_HTMLorMML"), first fetches that
// configuration, then the parts it names one after another, and typesets
// with the HTML-CSS output, which tests its fonts in every page; a question
// is five such pages, typeset in turn by one renderer.
//
// The bundle is one script made from Debian's own files: MathJax.js, the
// parts of that configuration (the TeX and MathML inputs and their
// extensions) and the CommonHTML output (several times faster, the same TeX
// fonts and sizes) with its font data, line breaking and events, each marked
// as loaded so that nothing more is fetched for them. The page's own
// configuration still applies, and its automatic line breaks, written for
// HTML-CSS, are handed to CommonHTML. Whatever a formula needs beyond those
// parts (a rare glyph's font data, another TeX extension, the fonts) loads
// from Debian's folder as before.
//
// The bundle is written into the data folder (owner-only) when a page first
// needs it, and rewritten only when Debian's files change.
#include <QByteArray>
#include <QString>

namespace ui {

class MathJaxBundle {
 public:
  static constexpr const char* kDebianFolder = "/usr/share/javascript/mathjax";
  // The configuration the pages name; the bundle stands for it.
  static constexpr const char* kConfig = "TeX-AMS-MML_HTMLorMML";

  // The address of the script for a page, with "?config=" kConfig: the
  // bundle (made on the first call), or Debian's MathJax.js when no bundle
  // can be made (no MathJax installed, no data folder to write to).
  static QString scriptUrl();

  // The bundle's text, made from the MathJax folder `folder` and loading
  // what it does not hold from `root` (a file address); empty when a part is
  // missing.
  static QByteArray build(const QString& folder, const QString& root);

  // Where scriptUrl() keeps the bundle: "<data folder>/mathjax/MathJax.js".
  static QString bundlePath(const QString& dataDir);
};

}  // namespace ui
