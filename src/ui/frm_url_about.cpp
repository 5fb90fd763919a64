// The About panel of frmURL: the program's icon, name, version and author,
// a word on passing the program on, and the author's team.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include "gen/product.h"
#include "ui/auto_size_label.h"
#include "ui/clickable_image.h"
#include "ui/frm_url.h"
#include "ui/layout_helpers.h"
#include "ui/program_icon.h"
#include "ui/twips.h"

namespace linkloom {
namespace {

constexpr const char* kFreeToUse =
    "Linkloom is free: use it as much as you like and pass it on to anyone. Comments, "
    "suggestions and reports of any problem are always welcome.";
constexpr const char* kTeamRemark =
    "Nobody plays football like the Eagles. Every line of this program was written in the glow "
    "of their Sunday wins.";

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

// Fills pctStuff[2], which must exist before the call, with one frame that holds everything else,
// so the positions below count from the frame's corner. The boxes are fixed in twips and stacked
// by hand: paragraph 6 ends at 960 + 615 = 1575, above paragraph 13 at 1680, which ends at 2175,
// above caption 9 at 2280. A taller box means moving the ones under it.
void frmURL::createAboutPanel() {
  QGroupBox* about =
      createFrame(3, QStringLiteral("About..."), Twips(120, 120, 5415, 3135), pctStuff[2]);
  SetTextColour(about, Qt::black);

  const QRect icon_box = Twips(240, 360, 480, 480);
  Image1 = Place(new ClickableImage(about), QStringLiteral("Image1"), icon_box);
  // The pixmap is requested at the box's size in pixels, after the conversion from twips, so the
  // icon fits its box.
  Image1->setPixmap(ProgramIcon().pixmap(icon_box.size()));

  // Auto-size labels take their captions' size from their left edge.
  const auto caption = [&](int index, const QString& text, const QRect& box) {
    // The index serves twice, as the slot in Label1 and in the object name, so index 5 gives
    // "Label1(5)".
    Label1[index] = Named(new AutoSizeLabel(text, box, Qt::AlignLeft, about),
                          QStringLiteral("Label1(%1)").arg(index));
    return Label1[index];
  };
  SetTextColour(caption(5, Text(kProductName), Twips(840, 360, 1860, 240)), Qt::red);
  SetTextColour(
      caption(7, Text(kVersionText) + QStringLiteral(" / Oct 96"), Twips(840, 600, 1200, 195)),
      QApplication::palette().color(QPalette::WindowText));
  caption(9, Text(kAuthorName), Twips(360, 2280, 1095, 195));
  caption(10, Text(kAuthorEmail), Twips(360, 2520, 1575, 255));
  caption(11, Text(kHomePage), Twips(360, 2760, 2160, 195));

  const auto paragraph = [&](int index, const char* text, const QRect& box) {
    Label1[index] = Place(new QLabel(QString::fromUtf8(text), about),
                          QStringLiteral("Label1(%1)").arg(index), box);
    // Unlike the captions, a paragraph keeps the box it is given: its text wraps at the box's
    // width, and a longer text needs a taller box.
    Label1[index]->setWordWrap(true);
    Label1[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  };
  paragraph(6, kFreeToUse, Twips(360, 960, 4935, 615));
  paragraph(13, kTeamRemark, Twips(360, 1680, 4935, 495));
}

}  // namespace linkloom
