/*
 * Encodes a clip to Ogg Vorbis in memory and hands the finished bytes to WavWriter for the disk.
 * Encode sets up the encoder, emits the three header packets, then feeds the samples in blocks.
 * Data passes from samples to analysis blocks, to packets, to pages, and each page is appended to
 * the output. The encoder state is built and torn down within one call, so calls share nothing.
 */
#include "tools/soundgen/OggWriter.h"

#include "tools/soundgen/WavWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace soundgen {

namespace {
constexpr int kSerial = 0x47520001;
constexpr std::size_t kBlockFrames = 4096;

void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

std::vector<std::uint8_t> OggWriter::Encode(const Clip& clip, float quality, std::string& error) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only the info struct exists yet, so it alone is cleared.
    if (vorbis_encode_init_vbr(&info, clip.Channels(), Clip::kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refuses " + std::to_string(clip.Channels()) + " channels at quality " +
                std::to_string(quality);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "ghostridge-soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The headers on pages of their own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);

    const int channels = clip.Channels();
    const std::vector<float>& samples = clip.Samples();
    std::size_t at = 0;
    bool ended = false;
    while (!ended) {
        // A clip of 10000 frames goes in as 4096, 4096 and 1808, and a last pass with n at 0
        // closes the stream.
        const std::size_t n = std::min(kBlockFrames, clip.Frames() - at);
        if (n > 0) {
            // The encoder wants one array per channel, so the interleaved samples are split here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] =
                        samples[(at + f) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            at += n;
        }
        // Zero frames tells the encoder the stream ends.
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        // One write can complete several blocks or none, so each stage is drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // The packet argument is null because the bitrate manager hands the packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    // The page points into the stream's own memory, so it is copied before the
                    // next stream call.
                    Append(out, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // If no end page came out above, this pushes out what is left and makes sure the loop
        // stops.
        if (n == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0)
                Append(out, page);
            ended = true;
        }
    }
    // Teardown runs against the order of setup, as the block and the analysis state depend on the
    // info struct.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool OggWriter::Write(const std::filesystem::path& path, const Clip& clip, float quality,
                      std::string& error) {
    const std::vector<std::uint8_t> bytes = Encode(clip, quality, error);
    // Once setup succeeds the headers are in the output, even for a clip with no frames, so empty
    // bytes mean the encoder refused.
    if (bytes.empty())
        return false;
    return WavWriter::WriteBytes(path, bytes, error);
}

} // namespace soundgen
