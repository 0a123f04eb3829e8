#pragma once
// The nine-second GPS signal test before a run, with its retry.

#include <memory>
#include <vector>

#include "platform/base/subscription.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class TestGPSController : public qv::Sprite {
public:
    // Starts the test at once: interval 2000 ms, listening, the 3000 ms ticks.
    TestGPSController();
    // Ends the test for good (also after it passed): interval 4000 ms, no ticks, no listening.
    void stopGPSTest();

    std::vector<double> readingsArray;
    int testCounter = 0;
    std::shared_ptr<qv::MovieClip> panel;  // the GPSSearchScreen panel

private:
    void start();
    void testGPSData();
    void onTryGPSAgain();
    void listen();
    void stopListening();
    qv::Timer testTimer{3000};
    qv::Subscription fixes_;  // ends with the panel, on whichever source it was made
    bool started_ = false;
    bool stopped_ = false;  // stopGPSTest ended the test for good
};

}  // namespace quorvel
