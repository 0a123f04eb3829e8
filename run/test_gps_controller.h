#pragma once
// The nine-second GPS signal test before a run, with its retry.

#include <memory>
#include <vector>

#include "platform/location/location_source.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class TestGPSController : public qv::Sprite {
public:
    // Starts the test at once: interval 2000 ms, listening, the 3000 ms ticks.
    TestGPSController();
    ~TestGPSController() override;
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
    qv::LocationSource::SubscriptionId subscription_ = 0;
    std::weak_ptr<qv::LocationSource> source_;  // the source subscribed to
    bool started_ = false;
    bool stopped_ = false;  // stopGPSTest ended the test for good
};

}  // namespace quorvel
