#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets: valid and damaged saved
states for StateLoadingFuzzer, and typed texts for ValueTextFuzzer.

Run it from anywhere after changing the parameter table; it rewrites
tests/fuzz/corpus/. The parameter ids and defaults come from
source/processor/ParameterTable.cpp.
"""
import pathlib
import re
import shutil
import struct

here = pathlib.Path(__file__).resolve().parent
root = here.parent.parent
table = (root / "source/processor/ParameterTable.cpp").read_text()
rows = re.findall(r'\{ "(\w+)", "[^"]*", (?:"\w+"|nullptr), \w+, ([-\d.e]+)f, ([-\d.e]+)f, ([-\d.e]+)f,', table)
parameters = {pid: (float(start), float(end), float(default)) for pid, start, end, default in rows}
assert len(parameters) == 48, len(parameters)


def wrap(xml: str, length=None, magic=b"VC2!") -> bytes:
    text = xml.encode("utf-8")
    n = len(text) if length is None else length
    return magic + struct.pack("<i", n) + text + b"\0"


def document(values: dict, tag="QuenfoldParameters", extra="") -> str:
    children = "".join(f'<PARAM id="{pid}" value="{value}"/>' for pid, value in values.items())
    return f'<?xml version="1.0" encoding="UTF-8"?> <{tag} version="1">{children}{extra}</{tag}>'


defaults = {pid: default for pid, (start, end, default) in sorted(parameters.items())}
changed = dict(defaults, hpFreq=120.0, eqPeakDB=-6.5, dynRatio=4.0, liveMode=1.0, dynCrossover1=20.0)
partial = {pid: defaults[pid] for pid in ("dynThreshold", "width", "outputDB", "polarity", "dynCrossover2")}
valid_doc = document(defaults)

states = {
    "valid-defaults": wrap(valid_doc),
    "valid-changed": wrap(document(changed)),
    "valid-partial": wrap(document(partial)),
    "valid-extra-duplicate-and-miscased-ids": wrap(document(partial, extra='<PARAM id="noSuchThing" value="3"/>'
                                                            '<PARAM id="width" value="0.25"/><PARAM id="WIDTH" value="0.75"/>')),
    "valid-tag-in-lower-case": wrap(document(changed, tag="quenfoldparameters")),
    "valid-param-without-value": wrap(document(partial, extra='<PARAM id="pan"/>')),
    "valid-no-version": wrap(valid_doc.replace(' version="1"', "")),
    "damaged-non-finite-values": wrap(document(dict(defaults, hpFreq="nan", eqQ="inf", dynRatio="-inf", pan="1e39",
                                                    width="-1e39", outputDB="abc", dynSagTime=""))),
    "damaged-values-out-of-range": wrap(document(dict(defaults, hpFreq=1e6, eqPeakDB=-1000, dynSlew=2, liveMode=7,
                                                      dynLowCompPower=3, volumeLinear=-1))),
    "damaged-length-longer-than-data": wrap(valid_doc)[: len(valid_doc) // 2],
    "damaged-length-zero": wrap(valid_doc, length=0),
    "damaged-length-negative": wrap(valid_doc, length=-5),
    "damaged-magic": wrap(valid_doc, magic=b"VC1!"),
    "damaged-other-root-tag": wrap(document(changed, tag="SomethingElse")),
    "damaged-not-xml": wrap("<QuenfoldParameters version=\"1\"><PARAM id=\"pan\" value=\"0.2\"></Quenfold"),
    "damaged-eight-bytes": b"VC2!\x04\0\0\0",
}

# Texts: parameter index (the processor's member order), the five linked-text
# settings as bytes (threshold, ratio, crossover 1, crossover 2, compensation),
# then the text.
member_order = re.findall(r'\{ "(\w+)", &ChannelAudioProcessor::', (root / "source/processor/ChannelAudioProcessor.cpp").read_text())
assert len(member_order) == 48, len(member_order)
linked = bytes([128, 64, 77, 170, 128])
texts = {
    "frequency-khz": ("hpFreq", "1.4 khz"), "frequency-upper-k": ("eqFreq", "1.4K"), "frequency-hz": ("lpFreq", "999 hz"),
    "crossover-off": ("dynCrossover1", "off"), "decibels": ("eqPeakDB", "-18.0 db"), "gain-floor": ("volumeLinear", "-80.0 db"),
    "gain-boost": ("volumeLinear", "6"), "pan-left": ("pan", "50% left"), "pan-centred": ("pan", "centered"),
    "pan-negative-left": ("pan", "-50% left"), "eq-position": ("eqPosition", "12 / 88"), "percent": ("width", "50.00%"),
    "negator-mix-off": ("dynNegMix", "off"), "ratio": ("dynRatio", "2.0 : 1.0"), "multiplier": ("dynVariMuMult", "1.0x"),
    "slew": ("dynSlew", "0.01%"), "transient": ("dynTransientTime", "0.016 ms"), "band-times": ("dynAttackTime", "199 / 187 / 100 ms"),
    "band-times-trailing-slash": ("dynReleaseTime", "20 / 10 /"), "lower-threshold": ("dynLowerThreshold", "-49.0 db"),
    "lower-threshold-off": ("dynLowerThreshold", "OFF"), "negator-threshold": ("dynThreshold2", "-12.6 db"),
    "power": ("dynLowCompPower", "4.00"), "sag": ("dynSagTime", "512 ms"), "on-word": ("liveMode", "on"),
    "off-word": ("polarity", "inverted"), "nan": ("outputDB", "nan"), "infinity": ("hpQ", "inf"),
    "minus-infinity": ("dynKneeDB", "-inf"), "overflow": ("dynThreshold", "1e39 db"), "empty": ("dynMix", ""),
    "spaces": ("fxLoopSendDB", "   "), "unicode": ("dynMakeupDB", "−6 dB ünits"),
    # Bytes rather than a text: an overlong UTF-8 form of U+0000 among band times.
    "overlong-utf8-nul": ("dynReleaseTime", b"/\xea\x80\x80\xe0\x80\x80(]\xea\x80\x80\xea\x80\x80\xcd\xaa"),
}

corpus = here / "corpus"
shutil.rmtree(corpus, ignore_errors=True)
(corpus / "state").mkdir(parents=True)
(corpus / "texts").mkdir(parents=True)
for name, data in states.items():
    (corpus / "state" / name).write_bytes(data)
for name, (pid, text) in texts.items():
    raw = text if isinstance(text, bytes) else text.encode("utf-8")
    (corpus / "texts" / name).write_bytes(bytes([member_order.index(pid)]) + linked + raw)
print(f"{len(states)} states and {len(texts)} texts written to {corpus}")
