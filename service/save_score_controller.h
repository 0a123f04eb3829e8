#pragma once
// Sends a finished run to the game service and, once the service has taken it, uploads the
// run's map picture under the run's picture key.

#include <QByteArray>
#include <QString>

#include "platform/display/display_object.h"

namespace quorvel {

class SaveScoreController : public qv::Sprite {
public:
    // Made by a result screen in its constructor, right after the run ended; added to it at
    // (0, 0). Makes the picture key and sends the score form before it returns. Shows nothing,
    // calls nothing on its holder and changes no tree. The exchange and the upload that may
    // follow it run to their end even when this object and its result screen are long gone.
    // level: the level reached, 1 to 6 (6: all five levels done).
    SaveScoreController(const QString& user, const QString& password, double score, double level, double stars,
                        const QByteArray& jpegBytes);

    // The picture key: wall-clock milliseconds at the start of the submission followed by 40
    // random letters and digits. Set in the constructor and never changed.
    QString generatedKey;

private:
    // The password goes into the score form and nowhere else: it is not kept here.
    void createDataToSend(const QString& user, const QString& password, double score, double level, double stars,
                          const QByteArray& jpegBytes);
};

}  // namespace quorvel
