// The headless driver: the real game on virtual time, driven by a script.
#include "tools/lib/game_driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "app/app_setup.h"
#include "app/engine.h"
#include "core/global_data.h"
#include "platform/display/text_field.h"
#include "platform/location/nmea_replay_source.h"
#include "platform/timeline/movie_clip.h"
#include "tools/lib/demo_data.h"
#include "tools/lib/game_service.h"
#include "tools/lib/tile_server.h"

namespace quorvel::dev {

// Walks the line once, character by character. The flag `any` records that an argument has begun,
// which is what keeps an empty quoted argument apart from a gap between words: type a_txt "two
// words" "" gives four arguments, the last one empty. A quote may open in the middle of a word, so
// ab"c d"e becomes the one argument abc de. A quote left open takes in the rest of the line.
QStringList splitArguments(const QString& line) {
    QStringList out;
    QString cur;
    bool quoted = false, any = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any) out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out << cur;
    return out;
}

// The globals are reset before the runtime is built, so a driver made after another one in the
// same process starts from fresh GlobalData.
GameDriver::GameDriver() {
    GlobalData::reset();
    t_ = std::make_unique<qv::TestRuntime>();
    applyDefaultSettings(t_->settings());
}

// The order matters: the runtime is shut down first, GlobalData is reset while the runtime object
// still exists, and the two local servers go last, so that they outlive the runtime whose settings
// point at them.
GameDriver::~GameDriver() {
    t_->runtime().shutdown();
    GlobalData::reset();
    t_.reset();
    tiles_.reset();
    service_.reset();
}

// Returns false so that a command can report and leave in one statement. The line number is put in
// front only while a script is running; with lineNo_ at 0, as when command() is called directly on
// a new driver, the text stands alone.
bool GameDriver::fail(const QString& why) {
    error_ = (lineNo_ > 0 ? "line " + QString::number(lineNo_) + ": " : QString()) + why;
    return false;
}

bool GameDriver::runFile(const QString& path, std::function<void(const QString&)> out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Written straight into error_ because fail() would add the line number left over from an
        // earlier run.
        error_ = "cannot read script " + path;
        return false;
    }
    // Set before the lines run, since nmea and include resolve relative paths against it.
    baseDir_ = QFileInfo(path).absolutePath();
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) lines << in.readLine();
    return run(lines, std::move(out));
}

// Blank and comment lines are counted too, so the number in an error matches the script as an
// editor shows it. A # is a comment mark only at the start of the trimmed line; further on it
// belongs to an argument. State such as soundsSeen_ and the running game carries over to the next
// run() of the same driver.
bool GameDriver::run(const QStringList& lines, std::function<void(const QString&)> out) {
    out_ = std::move(out);
    lineNo_ = 0;
    for (const QString& raw : lines) {
        ++lineNo_;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (!command(line)) return false;
    }
    return true;
}

namespace {

// The right and bottom edges are outside: x = 0 is on the stage, x = kWidth is not.
bool onStagePoint(QPointF p) {
    return p.x() >= 0 && p.y() >= 0 && p.x() < qv::Stage::kWidth && p.y() < qv::Stage::kHeight;
}

// An object counts as visible only if it and all its parents are, because hiding a container hides
// its content without changing the children's own flags. Alpha is not looked at.
bool visibleOnStage(const qv::DisplayObject* o) {
    if (!o->onStage()) return false;
    for (; o; o = o->parent())
        if (!o->visible()) return false;
    return true;
}

// Searches depth first and goes through the children from last to first, so what is drawn on top
// is found first. A match deep inside the topmost child therefore wins over a direct child lying
// beneath it. The root itself is not a candidate.
qv::DisplayObject* findVisible(const qv::DisplayObject* root, const QString& name) {
    const auto& kids = root->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        qv::DisplayObject* c = it->get();
        if (c->name() == name && visibleOnStage(c)) return c;
        if (auto* d = findVisible(c, name)) return d;
    }
    return nullptr;
}

QString describe(const qv::DisplayObject* o) {
    QString s = o->name().isEmpty() ? QString("(unnamed)") : o->name();
    if (auto* mc = dynamic_cast<const qv::MovieClip*>(o)) {
        s += QString(" frame=%1").arg(mc->currentFrame());
        if (!mc->currentLabel().isEmpty()) s += " label=" + mc->currentLabel();
    }
    if (auto* tf = dynamic_cast<const qv::TextField*>(o)) {
        // A password field shows as many stars as it has characters, so a dump tells its length
        // but not its text.
        QString text = tf->password() ? QString(tf->text().size(), '*') : tf->text();
        // Line breaks are written as \n to keep one object on one line of the dump.
        s += " text=\"" + text.replace('\n', "\\n") + "\"";
    }
    s += QString(" at=(%1,%2)").arg(o->x()).arg(o->y());
    if (!o->visible()) s += " hidden";
    if (o->alpha() != 1) s += QString(" alpha=%1").arg(o->alpha());
    return s;
}

// Lists the children and not the object passed in, two spaces further in for each level. Hidden
// objects are listed as well; describe() marks them.
void dumpInto(const qv::DisplayObject* o, int depth, QStringList& out) {
    for (const auto& c : o->children()) {
        // Unnamed art leaves add nothing to read; containers and named objects are listed.
        if (c->name().isEmpty() && c->numChildren() == 0) continue;
        out << QString(depth * 2, ' ') + describe(c.get());
        dumpInto(c.get(), depth + 1, out);
    }
}

}  // namespace

namespace {

// "name[3]": the third child of `name` that takes taps (a row of a list, which has no name).
qv::DisplayObject* rowOf(qv::DisplayObject* list, int n) {
    // The countdown runs only on children that take taps. For n = 2 and the children background,
    // row A, row B, the background leaves n at 2, row A brings it to 1, and row B to 0, so row B
    // is returned. Too few rows give null.
    if (!list || n < 1) return nullptr;
    for (const auto& c : list->children())
        if (c->hasTapHandler() && --n == 0) return c.get();
    return nullptr;
}

// Splits "name[3]" into "name" and 3; a segment without brackets has row 0.
bool splitRow(const QString& segment, QString& name, int& row) {
    row = 0;
    name = segment;
    const qsizetype open = segment.indexOf('[');
    if (open < 0) return true;
    if (!segment.endsWith(']')) return false;
    bool ok = false;
    // For "list_mc[3]" the bracket is at 7 and the size is 10, so one character from position 8 is
    // read: "3". Empty brackets, a word or a number below 1 make the whole segment invalid.
    row = segment.mid(open + 1, segment.size() - open - 2).toInt(&ok);
    name = segment.left(open);
    return ok && row > 0;
}

}  // namespace

// Only the first segment is searched through the whole stage; the later ones are looked up with
// childByName on the object found so far. A row number is applied right after its own segment, so
// "list_mc[2].go_btn" takes the second tappable row and then go_btn inside it. The first segment
// that fails ends the search with null.
qv::DisplayObject* GameDriver::find(const QString& path) const {
    const QStringList parts = path.split('.');
    qv::DisplayObject* o = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        QString name;
        int row = 0;
        if (!splitRow(parts[i], name, row)) return nullptr;
        o = i == 0 ? findVisible(&t_->stage(), name) : (o ? o->childByName(name) : nullptr);
        if (o && row > 0) o = rowOf(o, row);
        if (!o) return nullptr;
    }
    return o;
}

QString GameDriver::dumpTree() const {
    QStringList lines;
    dumpInto(&t_->stage(), 0, lines);
    return lines.join('\n');
}

void GameDriver::deliver(double lat, double lon, double acc, double speed) {
    // Fixes can be pushed only into a scripted source. Before start, or when a track is being
    // replayed, the cast gives null and the fix is dropped without an error.
    auto* src = dynamic_cast<qv::ScriptedLocationSource*>(GlobalData::geo.get());
    if (!src) return;
    // The fix is stamped with the scheduler's clock, not the machine's, so that its time agrees
    // with the virtual time the game runs on.
    src->push(qv::makeFix(lat, lon, acc, speed, double(t_->scheduler().wallNow())));
    t_->scheduler().runPending();
}

// Tries the command names one after another and returns from the branch that matches. False means
// that error_ holds the reason. The include branch calls back into this method, so anything kept
// per script has to be saved and restored there.
bool GameDriver::command(const QString& line) {
    const QStringList a = splitArguments(line);
    if (a.isEmpty()) return true;
    const QString cmd = a[0];
    // Counts the arguments after the command name, which is a[0]; need(2) asks for a[1] and a[2].
    auto need = [&](int n) { return a.size() >= n + 1; };
    // value(i) gives an empty string past the end and that does not parse, so numbers may be read
    // before the argument count is checked.
    auto number = [&](int i, bool& ok) { return a.value(i).toDouble(&ok); };
    if (cmd == "setting") {
        if (!need(2)) return fail("setting KEY VALUE");
        // The remaining arguments are joined with one space, so a longer run of spaces survives
        // only inside quotes. The commands type, expect-text and echo do the same.
        t_->settings().set(a[1], a.mid(2).join(' '));
        return true;
    }
    if (cmd == "local-service") {
        service_ = std::make_unique<GameService>();
        // Port 0 lets the system pick a free port, so the address can be put into the settings
        // only after listen() has succeeded.
        if (!service_->listen(0)) return fail("the local game service could not listen on 127.0.0.1");
        seedDemoData(*service_);
        t_->settings().set("serverBaseAddress", service_->baseAddress());
        t_->settings().set("webSiteAddress", service_->baseAddress());
        return true;
    }
    if (cmd == "local-tiles") {
        tiles_ = std::make_unique<LocalTileServer>();
        if (!tiles_->listen(0)) return fail("the local tile server could not listen on 127.0.0.1");
        t_->settings().set("mapTileAddress", tiles_->tileTemplate());
        t_->settings().set("mapTileCache", "none");
        return true;
    }
    if (cmd == "gps") {
        if (!need(1)) return fail("gps off|unsupported");
        if (a[1] == "off") t_->location().setMuted(true);
        else if (a[1] == "unsupported") t_->location().setSupported(false);
        else return fail("gps off|unsupported");
        return true;
    }
    if (cmd == "start") {
        // The same rule as the app's: the password never goes to the service in clear.
        if (const QString e = checkSettings(t_->settings()); !e.isEmpty()) return fail(e);
        t_->stage().addChild(std::make_shared<Engine>());
        t_->scheduler().runPending();
        return true;
    }
    if (cmd == "fix") {
        bool ok[4];
        const double lat = number(1, ok[0]), lon = number(2, ok[1]), acc = number(3, ok[2]), sp = number(4, ok[3]);
        if (!need(4) || !(ok[0] && ok[1] && ok[2] && ok[3])) return fail("fix LAT LON ACC SPEED");
        deliver(lat, lon, acc, sp);
        return true;
    }
    if (cmd == "fixes") {
        bool ok = true, k;
        double v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = number(i + 1, k);
            // k is overwritten by each number, so the results are gathered in ok.
            ok = ok && k;
        }
        // The upper limit keeps N within an int for the loop below. N = 0 is accepted and delivers
        // nothing.
        if (!need(8) || !ok || v[6] < 0 || v[6] > 100000 || v[7] < 1)
            return fail("fixes LAT LON ACC SPEED DLAT DLON N EVERY_MS");
        // Time moves on before each fix, the first one included, and the first fix is not shifted.
        // With LAT 10, DLAT 0.001, N 3 and EVERY_MS 1000 the fixes arrive after 1000, 2000 and
        // 3000 ms at latitudes 10, 10.001 and 10.002.
        for (int i = 0; i < int(v[6]); ++i) {
            t_->advance(qv::Millis(v[7]));
            deliver(v[0] + v[4] * i, v[1] + v[5] * i, v[2], v[3]);
        }
        return true;
    }
    if (cmd == "nmea") {
        if (!need(1)) return fail("nmea FILE");
        // A location source in GlobalData means that the game is already using one, and a new
        // provider would come too late for it.
        if (GlobalData::geo) return fail("nmea must come before start");
        QString path = a[1];
        if (QFileInfo(path).isRelative() && !baseDir_.isEmpty()) path = QDir(baseDir_).absoluteFilePath(path);
        auto provider =
            std::make_unique<qv::NmeaReplayProvider>(path, qv::NmeaClock::Scheduler, qv::ReplayStart::OnRestart);
        // Checked before the provider is handed over, so an unreadable track leaves the runtime's
        // location as it was.
        if (!provider->supported()) return fail("cannot read track " + path);
        t_->runtime().setLocation(std::move(provider));
        return true;
    }
    if (cmd == "tap") {
        if (!need(1)) return fail("tap NAME");
        qv::DisplayObject* o = find(a[1]);
        if (!o) return fail("no visible object " + a[1]);
        if (!t_->stage().tapObject(o)) return fail(a[1] + " is off the stage, covered or not tappable");
        t_->scheduler().runPending();
        return true;
    }
    if (cmd == "tap-at") {
        bool okX = false, okY = false;
        const QPointF p(number(1, okX), number(2, okY));
        if (!need(2) || !okX || !okY) return fail("tap-at X Y");
        if (!onStagePoint(p)) return fail("tap-at " + a[1] + " " + a[2] + " lies off the stage");
        // Without this test a touch on an empty spot would pass as a successful step.
        if (!t_->stage().hitTest(p)) return fail("nothing at " + a[1] + " " + a[2]);
        t_->stage().touchBegin(p);
        t_->stage().touchEnd(p);
        t_->scheduler().runPending();
        return true;
    }
    if (cmd == "drag") {
        // drag NAME X Y [MOVES] or drag X0 Y0 X1 Y1 [MOVES]
        bool ok = false;
        // Whether the first argument is a number decides between the two forms, so an object named
        // like a number cannot be dragged by name.
        a.value(1).toDouble(&ok);
        QPointF from, to;
        int movesAt = 0;
        if (ok) {
            bool k[4];
            from = QPointF(number(1, k[0]), number(2, k[1]));
            to = QPointF(number(3, k[2]), number(4, k[3]));
            if (!need(4) || !(k[0] && k[1] && k[2] && k[3])) return fail("drag X0 Y0 X1 Y1 [MOVES]");
            // Only the start has to lie on the stage; the drag may end outside it.
            if (!onStagePoint(from)) return fail("drag starts off the stage");
            movesAt = 5;
        } else {
            bool k[2];
            to = QPointF(number(2, k[0]), number(3, k[1]));
            if (!need(3) || !(k[0] && k[1])) return fail("drag NAME X Y [MOVES]");
            qv::DisplayObject* o = find(a[1]);
            if (!o) return fail("no visible object " + a[1]);
            // The bounds are cut to the stage before the centre is taken. An object reaching from
            // x = -40 to 60 is gripped at x = 30, the middle of the part that shows, and not at
            // 10.
            const QRectF onScreen = o->boundsIn(&t_->stage()) & QRectF(0, 0, qv::Stage::kWidth, qv::Stage::kHeight);
            if (onScreen.isEmpty()) return fail(a[1] + " lies off the stage");
            from = onScreen.center();
            bool under = false;
            // The hit object is usually a part inside the named one, so its parents are followed
            // upwards. If o is not among them, something else would receive the touch.
            for (qv::DisplayObject* h = t_->stage().hitTest(from); h; h = h->parent()) under = under || h == o;
            if (!under) return fail(a[1] + " is covered");
            movesAt = 4;
        }
        int moves = 10;
        if (a.size() > movesAt) {
            moves = a[movesAt].toInt(&ok);
            if (!ok || moves < 1 || moves > 1000) return fail("drag: MOVES is 1 to 1000");
        }
        // A finger moves on between display frames; the last move lands on the end point.
        t_->stage().touchBegin(from);
        t_->scheduler().runPending();
        for (int i = 1; i <= moves; ++i) {
            t_->advance(qv::Millis(16));
            // The division is done in double. From x = 100 to 200 in 4 moves the finger is at 125,
            // 150, 175 and 200.
            t_->stage().touchMove(from + (to - from) * (double(i) / moves));
        }
        t_->stage().touchEnd(to);
        t_->scheduler().runPending();
        return true;
    }
    if (cmd == "type") {
        if (!need(2)) return fail("type NAME TEXT");
        auto* tf = dynamic_cast<qv::TextField*>(find(a[1]));
        if (!tf || !tf->isInput()) return fail("no visible input field " + a[1]);
        // Focus comes first because keyText() is given no field of its own.
        t_->stage().setFocus(tf);
        t_->stage().keyText(a.mid(2).join(' '));
        return true;
    }
    if (cmd == "clear") {
        if (!need(1)) return fail("clear NAME");
        auto* tf = dynamic_cast<qv::TextField*>(find(a[1]));
        if (!tf || !tf->isInput()) return fail("no visible input field " + a[1]);
        t_->stage().setFocus(tf);
        // The starting length bounds the loop, so a field that does not shrink on backspace ends
        // it and is reported below.
        for (qsizetype n = tf->text().size(); n > 0 && !tf->text().isEmpty(); --n) t_->stage().keyBackspace();
        if (!tf->text().isEmpty()) return fail(a[1] + " could not be cleared");
        return true;
    }
    if (cmd == "wait") {
        bool ok;
        const double ms = number(1, ok);
        if (!ok || ms < 0) return fail("wait MS");
        t_->advance(qv::Millis(ms));
        return true;
    }
    if (cmd == "idle") {
        bool ok = true;
        const int timeout = need(1) ? int(number(1, ok)) : 5000;
        if (!ok) return fail("idle [TIMEOUT_MS]");
        if (!t_->waitNetworkIdle(timeout)) return fail("the network did not become idle");
        return true;
    }
    if (cmd == "expect-text") {
        if (!need(2)) return fail("expect-text NAME TEXT");
        auto* tf = dynamic_cast<qv::TextField*>(find(a[1]));
        if (!tf) return fail("no visible text field " + a[1]);
        // The comparison is exact, including upper and lower case.
        const QString want = a.mid(2).join(' ');
        if (tf->text() != want) return fail(a[1] + " shows \"" + tf->text() + "\", not \"" + want + "\"");
        return true;
    }
    if (cmd == "expect-label") {
        if (!need(2)) return fail("expect-label NAME LABEL");
        auto* mc = dynamic_cast<qv::MovieClip*>(find(a[1]));
        if (!mc) return fail("no visible clip " + a[1]);
        if (mc->currentLabel() != a[2])
            return fail(a[1] + " is on \"" + mc->currentLabel() + "\", not \"" + a[2] + "\"");
        return true;
    }
    if (cmd == "expect-visible") {
        if (!need(1)) return fail("expect-visible NAME");
        if (!find(a[1])) return fail("no visible object " + a[1]);
        return true;
    }
    if (cmd == "expect-sound") {
        if (!need(1)) return fail("expect-sound NAME");
        const QStringList& events = t_->sounds().events;
        bool played = false;
        // Starts after the sounds covered by the last successful check. A success moves
        // soundsSeen_ to the end of the list, so sounds that came before or after the match are
        // used up too: when A and B have both played, checking A makes a following check of B need
        // a new B. A failed check leaves the mark where it was.
        for (qsizetype i = soundsSeen_; i < events.size() && !played; ++i) played = events[i] == "play:" + a[1];
        if (!played) return fail(a[1] + " was not played since the last expect-sound");
        soundsSeen_ = events.size();
        return true;
    }
    if (cmd == "expect-opened") {
        if (!need(1)) return fail("expect-opened ADDRESS");
        const QString want = a[1];
        const bool prefix = want.endsWith('*');
        for (const auto& [url, target] : t_->app().opened)
            if (prefix ? url.startsWith(want.chopped(1)) : url == want) return true;
        QStringList seen;
        for (const auto& opened : t_->app().opened) seen << opened.first;
        return fail(want + " was not opened (opened: " + (seen.isEmpty() ? QString("none") : seen.join(' ')) + ")");
    }
    if (cmd == "dump") {
        if (out_) out_(dumpTree());
        return true;
    }
    if (cmd == "shot") {
        if (!need(1)) return fail("shot FILE.png");
        QString path = a[1];
        // Unlike nmea and include, a relative picture path is taken from the working directory and
        // not from the script's folder.
        if (QFileInfo(path).isRelative() && !baseDir_.isEmpty()) path = QDir::current().absoluteFilePath(path);
        // The picture shows what a player would see once the map's tiles are in.
        if (!t_->waitNetworkIdle(5000)) return fail("shot: tiles or answers still loading after 5 s");
        if (!t_->renderStage().save(path, "PNG")) return fail("cannot write " + path);
        if (out_) out_("shot " + path);
        return true;
    }
    if (cmd == "include") {
        if (!need(1)) return fail("include FILE");
        QString path = a[1];
        if (QFileInfo(path).isRelative() && !baseDir_.isEmpty()) path = QDir(baseDir_).absoluteFilePath(path);
        // Eight levels are allowed. The limit ends a script that includes itself.
        if (++includeDepth_ > 8) return fail("includes nested too deep");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return fail("cannot read script " + path);
        // The included script counts its own lines and has its own folder, so the outer values are
        // kept here and put back when it ends.
        const int outerLine = lineNo_;
        const QString outerDir = baseDir_;
        baseDir_ = QFileInfo(path).absolutePath();  // the included script's own paths
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        lineNo_ = 0;
        for (const QString& raw : lines) {
            ++lineNo_;
            const QString l = raw.trimmed();
            if (l.isEmpty() || l.startsWith('#')) continue;
            if (!command(l)) {
                error_ = QFileInfo(path).fileName() + " " + error_;
                --includeDepth_;
                baseDir_ = outerDir;
                return false;
            }
        }
        baseDir_ = outerDir;
        lineNo_ = outerLine;
        --includeDepth_;
        return true;
    }
    if (cmd == "echo") {
        if (out_) out_(a.mid(1).join(' '));
        return true;
    }
    return fail("unknown command " + cmd);
}

}  // namespace quorvel::dev
