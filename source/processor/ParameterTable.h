#pragma once

#include <array>

/** How a parameter's normalised position maps to its value. */
enum class ParameterRange
{
    linear,
    logarithmic,
    reverseLogarithmic,
    detectionPowers, // the five allowed values 0.25, 0.5, 1, 2, 4
    onOff
};

/** Which value-to-text and text-to-value pair a parameter shows itself with. */
enum class ParameterText
{
    percent,
    decibels,
    fxLoopPosition,
    pan,
    stereoOrder,
    frequency,
    q,
    eqPosition,
    lowerThreshold,
    negatorThreshold,
    negatorMix,
    ratio,
    multiplier,
    transientTime,
    bandTimes,
    slew,
    crossover,
    power,
    smoothTime,
    sagTime,
    bypass,
    gain,
    polarity,
    onOff
};

/** One row of the parameter table. */
struct ParameterDefinition
{
    const char* id;
    const char* name;
    const char* groupId; // nullptr: the parameter stands on its own, after the groups
    ParameterRange range;
    float start;
    float end;
    float defaultValue;
    ParameterText text;
};

/** A parameter group, in the order the host lists them. */
struct ParameterGroupDefinition
{
    const char* id;
    const char* name;
};

/** The six groups. */
extern const std::array<ParameterGroupDefinition, 6> parameterGroups;

/** All 48 parameters in the order the host lists them. */
extern const std::array<ParameterDefinition, 48> parameterTable;

/** The row of a parameter id, or nullptr. */
const ParameterDefinition* findParameterDefinition (const char* id) noexcept;
