#pragma once

#include <cstdint>
#include <vector>

// Converts a sound of one or two channels at its own rate to 44 100 Hz stereo so that output
// frame n is the sound at exactly n / 44 100 s: the converted sound is as long as the file's,
// and every position in it is the file's own to the sample, at any rate. Each output frame is
// the band-limited interpolation of the source at that instant (a Kaiser-windowed sinc of 16
// zero crossings a side, cut off below the lower of the two rates' Nyquist frequencies); at the
// output's own rate, and where an output instant falls on a source frame when the rate goes up,
// it is that frame itself. Only the source frames the filter still reaches are kept.
class ExactResampler {
 public:
  static constexpr std::uint32_t kOutputRate = 44100;

  ExactResampler(int channels, std::uint32_t rate);

  // Starts again at this output frame, forgetting every source frame; returns the source frame
  // that the next Put must begin with.
  std::uint64_t Restart(std::uint64_t outputFrame);
  // The source's next frames, interleaved, in order.
  void Put(const float* frames, std::size_t count);
  // The source has ended after the frames put: what follows is silence, and the output ends
  // where the source's last frame ends.
  void End();
  // Makes up to frames output frames (interleaved stereo) and returns how many: fewer when it
  // needs more source frames first, or at the end.
  std::uint32_t Get(std::int16_t* out, std::uint32_t frames);
  bool Finished() const { return ended_ && next_ >= length_; }

 private:
  // The source's value on one channel at a source frame, silence outside what it holds.
  float Source(std::int64_t frame, int channel) const;
  void DropFramesBefore(std::int64_t frame);

  int channels_;
  std::uint32_t rate_;
  bool passThrough_;           // at the output's rate
  bool down_;                  // the rate comes down: the filter is widened to cut below 22 050 Hz
  double scale_;               // zero crossings of the filter per source frame
  std::int64_t reach_;         // source frames the filter reaches on either side
  std::vector<float> source_;  // interleaved frames from base_ on
  std::int64_t base_ = 0;
  std::uint64_t next_ = 0;  // the next output frame
  bool ended_ = false;
  std::uint64_t length_ = 0;  // output frames in all, once ended
};
