#pragma once

#include "helpers/AudioTestSignals.h"
#include "processor/ChannelAudioProcessor.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

/** Whether the main input is stereo or mono. */
enum class TestMainInput { stereo, mono };

/** The buses a test's processor has: the main input's width and whether "Send" and "Return" are on. */
struct TestBusLayout
{
    TestMainInput mainInput = TestMainInput::stereo;
    bool sendEnabled = true;
    bool returnEnabled = true;
};

/** A ChannelAudioProcessor with a bus layout, exact parameter values and a way to run
    signals through it block by block, as a host would.

    The host's buffer carries all buses at once: the main input from channel 0, then the
    "Return" input; the main output on channels 0 and 1, then the "Send" output. run()
    takes the input channels in that order and returns every channel of the buffer after
    processing (0, 1: main output; 2, 3: send, when present).
*/
class PreparedProcessor
{
public:
    using MainInput = TestMainInput;
    using Layout = TestBusLayout;

    PreparedProcessor();
    explicit PreparedProcessor (Layout layout);

    using Settings = std::initializer_list<std::pair<const char*, float>>;

    /** Prepared with these settings and the filter, equaliser and dynamics section bypassed
        ("filterAndDynByp" on): the output is exactly what the stages outside the section make
        of the input, delayed by the latency (none at 80 kHz and above). */
    static PreparedProcessor withSectionBypassed (Settings settings, double sampleRate = 96000.0, int blockSize = 256, Layout layout = Layout());

    /** Sets a parameter to exactly this value (in its own units), as the chain reads it. */
    void set (const char* parameterId, float value);

    /** prepareToPlay, directly, as a host that never set the play configuration would. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Runs the buffer channels through processBlock in blocks of blockSize (0: the prepared
        size), in double or in single precision. */
    std::vector<testsignals::Signal> run (const std::vector<testsignals::Signal>& inputChannels, int blockSize = 0, bool singlePrecision = false);

    /** Like run(), but through the host-bypass callback. */
    std::vector<testsignals::Signal> runBypassed (const std::vector<testsignals::Signal>& inputChannels, int blockSize = 0, bool singlePrecision = false);

    /** The main output of a stereo signal (return silent). */
    std::vector<testsignals::Signal> runStereo (const testsignals::Signal& left, const testsignals::Signal& right, int blockSize = 0);

    /** The buffer's channel count: the larger of the input and output channel counts. */
    int bufferChannels() const;

    double sampleRate = 0.0;
    int preparedBlockSize = 0;
    std::unique_ptr<ChannelAudioProcessor> processor;

private:
    std::vector<testsignals::Signal> runThrough (const std::vector<testsignals::Signal>& inputChannels, int blockSize, bool singlePrecision, bool bypassed);
};
