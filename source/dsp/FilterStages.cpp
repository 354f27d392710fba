/*
 * Runs a channel's high-pass and low-pass state-variable filters and its equaliser bands over
 * stereo double-precision blocks. processFilters hands the parameter values to smoothers. When
 * every smoother has settled, it applies the filter settings once for the whole block; otherwise
 * it updates them sample by sample. Each sample passes through the high-pass and then the
 * low-pass. processEqBand rebuilds a band's biquad coefficients only when its cache shows a
 * changed argument, then runs the band's stereo biquad state over the block.
 */
#include "dsp/SharedConstants.h"
#include "processor/ChannelAudioProcessor.h"

void ChannelAudioProcessor::processFilters (juce::dsp::AudioBlock<double> block)
{
    hpFreqSmoother.setTargetValue (hpFreqValue->load());
    hpQSmoother.setTargetValue (hpQValue->load());
    lpFreqSmoother.setTargetValue (lpFreqValue->load());
    lpQSmoother.setTargetValue (lpQValue->load());

    const auto numSamples = static_cast<int> (block.getNumSamples());

    // The targets are set before this return, so a zero-length block still records parameter
    // changes for the next block.
    if (numSamples < 1)
        return;

    // Both channel pointers are read, so the block must hold at least two channels.
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    using Stereo = StereoStateVariableFilter::Stereo;

    auto filterSample = [left, right] (StereoStateVariableFilter& highPass, StereoStateVariableFilter& lowPass, int i)
    {
        const auto output = lowPass.processSample (highPass.processSample (Stereo { left[i], right[i] }));
        left[i] = output[0];
        right[i] = output[1];
    };

    // With no smoother moving, the filter settings cannot change within the block, so the states
    // follow them once and the loop stays free of per-sample updates.
    if (! (hpFreqSmoother.isSmoothing() || hpQSmoother.isSmoothing() || lpFreqSmoother.isSmoothing() || lpQSmoother.isSmoothing()))
    {
        highPassState.follow (highPassFilter, processingRate);
        lowPassState.follow (lowPassFilter, processingRate);

        // Copies the compiler can keep in registers: the members would be stored and
        // read back around every sample, since the block's samples might alias them.
        auto highPass = highPassState;
        auto lowPass = lowPassState;

        for (int i = 0; i < numSamples; ++i)
            filterSample (highPass, lowPass, i);

        // Writing the copies back lets the next block continue from the filters' current internal
        // state.
        highPassState = highPass;
        lowPassState = lowPass;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // A settled smoother is not read: its filter keeps the last setting it got.
        if (hpFreqSmoother.isSmoothing())
            highPassFilter.setCutoffFrequency (limitToProcessingBand (hpFreqSmoother.getNextValue()));
        if (hpQSmoother.isSmoothing())
            highPassFilter.setResonance (static_cast<double> (hpQSmoother.getNextValue()));
        if (lpFreqSmoother.isSmoothing())
            lowPassFilter.setCutoffFrequency (limitToProcessingBand (lpFreqSmoother.getNextValue()));
        if (lpQSmoother.isSmoothing())
            lowPassFilter.setResonance (static_cast<double> (lpQSmoother.getNextValue()));

        // The states follow every sample so that settings changed just above take effect on this
        // very sample.
        highPassState.follow (highPassFilter, processingRate);
        lowPassState.follow (lowPassFilter, processingRate);
        filterSample (highPassState, lowPassState, i);
    }
}

void ChannelAudioProcessor::processEqBand (juce::dsp::ProcessContextReplacing<double> context,
                                           EqFilter& filter,
                                           StereoBiquad& filterState,
                                           EqCoefficientCache& cache,
                                           std::int32_t type,
                                           float frequency,
                                           float q,
                                           float gainDB)
{
    // The rate stored at preparation: the host's current rate may not be set at all.
    const auto rate = static_cast<float> (processingRate);

    // Exact float comparison means any change, however small, rebuilds the coefficients; a NaN
    // argument never matches, so it would rebuild on every block.
    const bool unchanged = rate == cache.sampleRate && type == cache.type && frequency == cache.frequency
                           && q == cache.q && gainDB == cache.gainDB;

    if (! unchanged)
    {
        using Makers = juce::dsp::IIR::ArrayCoefficients<double>;
        // Only the peak and shelf makers use the gain; the other types ignore it.
        const auto gain = static_cast<double> (std::exp (gainDB * quenfold::decibelsToLogF));
        const auto makerRate = static_cast<double> (rate);
        const auto makerFrequency = limitToProcessingBand (frequency);
        const auto makerQ = static_cast<double> (q);
        auto& coefficients = *filter.state;

        switch (type)
        {
            case EqFilterType::highPass:  coefficients = Makers::makeHighPass (makerRate, makerFrequency, makerQ); break;
            case EqFilterType::lowPass:   coefficients = Makers::makeLowPass (makerRate, makerFrequency, makerQ); break;
            case EqFilterType::bandPass:  coefficients = Makers::makeBandPass (makerRate, makerFrequency, makerQ); break;
            case EqFilterType::peak:      coefficients = Makers::makePeakFilter (makerRate, makerFrequency, makerQ, gain); break;
            case EqFilterType::lowShelf:  coefficients = Makers::makeLowShelf (makerRate, makerFrequency, makerQ, gain); break;
            case EqFilterType::highShelf: coefficients = Makers::makeHighShelf (makerRate, makerFrequency, makerQ, gain); break;
            case EqFilterType::allPass:   coefficients = Makers::makeAllPass (makerRate, makerFrequency, makerQ); break;
            default: break; // an unknown code keeps the coefficients it has
        }

        // The raw frequency is cached, not the band-limited one, so the next block compares like
        // with like; an unknown type is cached too, and is not retried until an argument changes.
        cache = { rate, type, frequency, q, gainDB };
    }

    auto& block = context.getOutputBlock();
    // The coefficients behind filter.state are applied in place to the left and right channels of
    // the output block.
    filterState.process (*filter.state, block.getChannelPointer (0), block.getChannelPointer (1), block.getNumSamples());
}
