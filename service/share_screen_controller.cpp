// The share box and the feed dialog request it opens.
#include "service/share_screen_controller.h"

#include "core/screen_host.h"
#include "platform/app/app_control.h"
#include "platform/app/settings.h"
#include "platform/net/form_encoding.h"
#include "platform/runtime.h"
#include "service/score_form.h"
#include "service/upload_body.h"

namespace quorvel {

namespace {
// The web site's host as the share text names it: the address without its scheme.
QString withoutScheme(const QString& address) {
    // Everything after the first "://" stays, a path or a closing slash included; an address
    // without a scheme comes back unchanged.
    const qsizetype at = address.indexOf(QStringLiteral("://"));
    return at < 0 ? address : address.mid(at + 3);
}
}  // namespace

// The level reached runs one ahead of the levels completed: reaching level 3 stores 2, and
// reaching 6 stores the 5 that the feed text shows as "5 of 5".
ShareScreenController::ShareScreenController(const QString& user_, double score_, int level, int stars_,
                                             const QString& pictureKey)
    : qv::MovieClip("ShareScreenController"),
      user(user_),
      score(score_),
      levels(level - 1),
      stars(stars_),
      picture(pictureFileName(pictureKey)) {
    addStop(kAskFrame);
    addStop(kLastFrame);
    // Each button is looked up once, here, so one that is absent from the clip at this point gets
    // no handler.
    if (auto* yes = childByName(QStringLiteral("shareBox_mc.yes_btn"))) yes->setTapHandler([this] { onYes(); });
    if (auto* no = childByName(QStringLiteral("shareBox_mc.no_btn"))) no->setTapHandler([this] { onNo(); });
}

QString ShareScreenController::feedAddress(const QString& user, double score, int levels, int stars,
                                           const QString& picture) {
    const qv::Settings& s = qv::rt().settings();
    const QString site = s.value(QStringLiteral("webSiteAddress"));
    // The slash is added here, so the webSiteAddress setting has to come without one at its end.
    // The result serves both as the picture and as the link of the post.
    const QString pictureAddress = site + QStringLiteral("/upload/") + picture;
    // Values go in raw, user name included, because encodeForm encodes the whole list at the end;
    // encoding one here would encode it twice.
    const qv::FormFields query = {
        {"app_id", s.value(QStringLiteral("feedAppId"))},
        {"display", "page"},
        {"picture", pictureAddress},
        {"caption", user + QStringLiteral(" is playing the Quorvel Android game!")},
        {"name", QStringLiteral("SCORE: ") + wholeNumberText(score) + QStringLiteral(" | STARS: ") +
                     QString::number(stars) + QStringLiteral(" | LVL: ") + QString::number(levels) +
                     QStringLiteral(" of 5")},
        {"description", QStringLiteral("Quorvel is available for free on Google Play and ") + withoutScheme(site)},
        {"link", pictureAddress},
        {"redirect_uri", site},
    };
    // The "?" is added unconditionally, so the feedDialogAddress setting must not carry a query of
    // its own.
    return s.value(QStringLiteral("feedDialogAddress")) + '?' + QString::fromLatin1(qv::encodeForm(query));
}

void ShareScreenController::disarmAnswers() {
    for (const char* path : {"shareBox_mc.yes_btn", "shareBox_mc.no_btn"})
        if (auto* button = childByName(QString::fromLatin1(path))) button->clearTapHandler();
}

void ShareScreenController::onNo() {
    clickSound.play();
    disarmAnswers();
    // Closing comes last because the box may not outlive it; no member may be touched afterwards.
    // Without a holder the box stays up with both answers already dead.
    if (auto* h = hostOf<ShareBoxHolder>(this)) h->closeShareBox();  // the holder removes this box
}

void ShareScreenController::onYes() {
    clickSound.play();
    disarmAnswers();
    qv::rt().app().openUrl(feedAddress(user, score, levels, stars, picture), QStringLiteral("_blank"));
    // The jump comes before the lookup, since continue_btn is wanted as it stands on the
    // "continue" frame. The box stays open behind the browser until that button is tapped.
    gotoAndStop(QStringLiteral("continue"));
    if (auto* next = childByName(QStringLiteral("continue_btn"))) next->setTapHandler([this] { onContinue(); });
}

void ShareScreenController::onContinue() {
    clickSound.play();
    if (auto* next = childByName(QStringLiteral("continue_btn"))) next->clearTapHandler();
    if (auto* h = hostOf<ShareBoxHolder>(this)) h->closeShareBox();
}

}  // namespace quorvel
