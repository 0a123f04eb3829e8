#pragma once
// Plays the real game offscreen on virtual time from a script: the headless driver's engine,
// used by tools/driver and by end-to-end tests.
//
// Script lines (one command a line; '#' starts a comment; arguments split on spaces, a "quoted
// text" is one argument):
//   setting KEY VALUE        set a setting before `start` (or any time)
//   local-service            start a local game service with demo data on 127.0.0.1 and point
//                            serverBaseAddress at it (demo@quorvel.test / demo1234)
//   local-tiles              start a local tile server on 127.0.0.1 and point mapTileAddress at it
//   start                    build Engine on the stage (location on unless `gps off` came first)
//   gps off|unsupported      launch with location switched off / not supported (before start)
//   fix LAT LON ACC SPEED    (scripted GPS only) deliver one location fix (accuracy m, speed m/s) on the next pass
//   fixes LAT LON ACC SPEED DLAT DLON N EVERY_MS
//                            N fixes, each DLAT/DLON further, one every EVERY_MS of virtual time
//   nmea FILE                before start: the GPS source replays the track on virtual time, as
//                            the app does from the start of each run's GPS test (relative
//                            paths are taken from the script's folder)
//   tap NAME_OR_PATH         tap the first visible object of that name (topmost first) or the
//                            path "a_mc.b_btn" (first segment found anywhere, then children)
//                            in the middle of its part on the screen; refused when the object
//                            lies off the stage or that point lies under another object, as a
//                            finger could not reach it (the closed slide menu's buttons).
//                            A segment "list_mc[N]" is the Nth child of list_mc that takes taps,
//                            counted from 1: a row of a list (top list rows have no name)
//   tap-at X Y               touch and release at a stage point: whatever a finger there hits
//   drag NAME_OR_PATH X Y [MOVES]
//   drag X0 Y0 X1 Y1 [MOVES] touch the object (as tap does) or the point X0 Y0, move to X Y in
//                            MOVES steps (10) one display frame (16 ms) apart, release there
//   type NAME_OR_PATH TEXT   focus an input field and type text into it
//   clear NAME_OR_PATH       focus an input field and delete all its text
//   wait MS                  advance virtual time
//   idle [TIMEOUT_MS]        run real HTTP to local servers while virtual time stands, until idle
//   expect-text NAME TEXT    fail unless the text field shows TEXT
//   expect-label NAME LABEL  fail unless the clip's current label is LABEL
//   expect-visible NAME      fail unless an object of that name is visible on stage
//   expect-sound NAME        fail unless the sound was played since the previous expect-sound
//   expect-opened ADDRESS    fail unless the game has opened that address (a trailing * matches
//                            any rest)
//   dump                     print the display tree (names, labels, texts, visibility, positions)
//   shot FILE.png            wait for loading tiles and answers (as idle), then render the
//                            stage into a PNG
//   include FILE             run another script's lines here (relative to this script)
//   echo TEXT                print a line

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/testing/test_runtime.h"

namespace quorvel {
class LocalTileServer;
}

namespace quorvel::dev {

class GameService;

class GameDriver {
public:
    GameDriver();
    ~GameDriver();

    // Runs the script's lines; stops at the first failure. Output lines go to `out`.
    bool run(const QStringList& lines, std::function<void(const QString&)> out);
    bool runFile(const QString& path, std::function<void(const QString&)> out);
    // Runs one command line.
    bool command(const QString& line);
    QString lastError() const { return error_; }

    qv::TestRuntime& runtime() { return *t_; }
    qv::DisplayObject* find(const QString& nameOrPath) const;
    QString dumpTree() const;

private:
    bool fail(const QString& why);
    void deliver(double lat, double lon, double acc, double speed);
    std::unique_ptr<GameService> service_;
    std::unique_ptr<LocalTileServer> tiles_;
    std::unique_ptr<qv::TestRuntime> t_;
    std::function<void(const QString&)> out_;
    QString error_;
    QString baseDir_;
    int lineNo_ = 0;
    int includeDepth_ = 0;
    qsizetype soundsSeen_ = 0;  // expect-sound looks at the sounds played after this
};

// Splits a script line into arguments ("quoted text" stays one argument).
QStringList splitArguments(const QString& line);

}  // namespace quorvel::dev
