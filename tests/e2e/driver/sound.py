# sound.py -- where the game's sound goes: ALSA's null device, or a WAV file
# captured through ALSA's file plugin and read back as levels (Capture).
import os
import struct


ALSA_NULL = """\
pcm.!default { type null }
ctl.!default { type hw card 0 }
"""

# What the game plays goes through a plug (format conversion) into a file PCM
# that writes a WAV named by an environment variable, and on to the null device.
ALSA_CAPTURE = """\
pcm.!default {
    type plug
    slave {
        pcm "pinecrest_capture"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.pinecrest_capture {
    type file
    slave.pcm "pinecrest_null"
    file {
        @func getenv
        vars [ PINECREST_CAPTURE_WAV ]
        default "/dev/null"
    }
    format "wav"
}
pcm.pinecrest_null { type null }
ctl.!default { type hw card 0 }
"""


class Capture:
    """A WAV file that ALSA's file plugin is writing (16-bit stereo). The
    header's sizes are not trusted: the data runs to the end of the file."""

    FRAME = 4               # bytes of one stereo 16-bit frame
    WINDOW = 4410           # frames in a window of 0.1 s at 44100 Hz

    def __init__(self, path):
        self.path = path

    def data_span(self):
        """(offset of the first sample, number of whole windows) so far."""
        try:
            with open(self.path, "rb") as f:
                head = f.read(4096)
                size = os.fstat(f.fileno()).st_size
        except FileNotFoundError:
            return None, 0
        at = head.find(b"data")
        if head[:4] != b"RIFF" or at < 0:
            return None, 0
        start = at + 8
        return start, max(0, (size - start) // (self.FRAME * self.WINDOW))

    def window_rms(self, index):
        """Root mean square level of window index, over both channels."""
        start, count = self.data_span()
        if start is None or index >= count:
            return 0.0
        with open(self.path, "rb") as f:
            f.seek(start + index * self.FRAME * self.WINDOW)
            raw = f.read(self.FRAME * self.WINDOW)
        samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
        return (sum(v * v for v in samples) / max(len(samples), 1)) ** 0.5

    def levels(self, first, last):
        return [self.window_rms(i) for i in range(max(first, 0), last)]

    def sampled_levels(self, limit=300):
        """Levels of up to limit windows spread evenly over the whole capture."""
        _, count = self.data_span()
        stride = max(1, count // limit)
        return [self.window_rms(i) for i in range(0, count, stride)]
