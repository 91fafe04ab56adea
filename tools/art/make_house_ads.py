#!/usr/bin/env python3
"""The house-ad catalogue: the game's own promotions, served to both ad networks when no ad
server is configured (and always in test mode).

Writes into content/ads/: a short trailer video (VP8 + Vorbis), a poster, two banners and a
medium rectangle, all drawn by Debian's ffmpeg command from its built-in sources and the
DejaVu fonts, and the VAST documents that serve them, one per format the client asks for
(interstitial, rewarded, rewarded_interstitial, banner, mrec). Creatives are named by
addresses relative to their document. Run it again after changing a drawing and commit the
files; keep the whole folder to a few hundred KB.

    python3 tools/art/make_house_ads.py [CONTENT_DIR]
"""
import os
import subprocess
import sys

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
GOLD, SKY, NIGHT, DUSK = "0xffd24a", "0x9fd3ff", "0x0b1020", "0x22406e"
STORE_PAGE = "http://127.0.0.1/more-games"


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def text(t, size, color, y, extra=""):
    t = t.replace(":", "\\:").replace("'", "")
    return (f"drawtext=fontfile={FONT}:text='{t}':fontsize={size}:fontcolor={color}"
            f":x=(w-text_w)/2:y={y}{extra}")


def still(path, w, h, filters):
    ffmpeg("-f", "lavfi", "-i",
           f"gradients=s={w}x{h}:c0={NIGHT}:c1={DUSK}:x0=0:y0=0:x1={w}:y1={h}:d=1:r=1",
           "-vf", ",".join(filters), "-frames:v", "1", path)


def trailer(path):
    # Eight seconds: a searchlight sweeps across, the title fades in, two lines follow, over a
    # bass pulse and a four-note figure.
    sound = ("aevalsrc='0.25*sin(2*PI*55*t)*(0.6+0.4*sin(2*PI*1.5*t))"
             "+0.08*sin(2*PI*(440+110*floor(mod(t*2,4)))*t)*exp(-4*mod(t,0.5))':s=44100:d=8")
    video = ",".join([
        "drawbox=x='mod(t*120,560)-80':y=0:w=40:h=270:color=0xffd24a@0.18:t=fill",
        text("HEIST", 72, GOLD, 60, ":alpha='min(1,t/1.2)'"),
        text("Ten missions. One city.", 24, "white", 150, ":enable='gt(t,1.5)'"),
        text("Crack the vault tonight", 20, SKY, 200, ":enable='gt(t,3.5)'"),
    ])
    ffmpeg("-f", "lavfi", "-i",
           f"gradients=s=480x270:c0={NIGHT}:c1={DUSK}:x0=0:y0=0:x1=480:y1=270:d=8:r=24:speed=0.02",
           "-f", "lavfi", "-i", sound, "-vf", video, "-c:v", "libvpx", "-b:v", "90k",
           "-auto-alt-ref", "0", "-c:a", "libvorbis", "-q:a", "0", "-ac", "2", "-shortest", path)


VAST_INTERSTITIAL = """<?xml version="1.0" encoding="UTF-8"?>
<!-- House interstitial: the trailer, closable after three seconds; the poster is the
     fallback for a player that cannot play the video. -->
<VAST version="4.2" xmlns="http://www.iab.com/VAST">
  <Ad id="house-interstitial">
    <InLine>
      <AdSystem version="1">Heist house ads</AdSystem>
      <AdServingId>house-interstitial-1</AdServingId>
      <AdTitle>Heist: ten missions, one city</AdTitle>
      <Creatives>
        <Creative id="trailer" sequence="1">
          <UniversalAdId idRegistry="heist">house-trailer</UniversalAdId>
          <Linear skipoffset="00:00:03">
            <Duration>00:00:08</Duration>
            <MediaFiles>
              <MediaFile delivery="progressive" type="video/webm" width="480" height="270" bitrate="90">house_trailer.webm</MediaFile>
              <MediaFile delivery="progressive" type="image/png" width="640" height="360">house_poster.png</MediaFile>
            </MediaFiles>
            <VideoClicks>
              <ClickThrough id="store">""" + STORE_PAGE + """</ClickThrough>
            </VideoClicks>
          </Linear>
        </Creative>
      </Creatives>
    </InLine>
  </Ad>
</VAST>
"""

VAST_REWARDED = """<?xml version="1.0" encoding="UTF-8"?>
<!-- House rewarded video: the trailer, watched to the end for the reward. -->
<VAST version="3.0">
  <Ad id="house-rewarded">
    <InLine>
      <AdSystem>Heist house ads</AdSystem>
      <AdTitle>Watch the trailer for coins</AdTitle>
      <Creatives>
        <Creative id="trailer">
          <Linear>
            <Duration>00:00:08</Duration>
            <MediaFiles>
              <MediaFile delivery="progressive" type="video/webm" width="480" height="270" bitrate="90">house_trailer.webm</MediaFile>
            </MediaFiles>
          </Linear>
        </Creative>
      </Creatives>
    </InLine>
  </Ad>
</VAST>
"""

VAST_REWARDED_INTERSTITIAL = """<?xml version="1.0" encoding="UTF-8"?>
<!-- House rewarded interstitial: a wrapper of the rewarded video. -->
<VAST version="4.0">
  <Ad id="house-rewarded-interstitial">
    <Wrapper followAdditionalWrappers="false">
      <AdSystem>Heist house ads</AdSystem>
      <VASTAdTagURI><![CDATA[rewarded.xml]]></VASTAdTagURI>
    </Wrapper>
  </Ad>
</VAST>
"""

VAST_BANNER = """<?xml version="1.0" encoding="UTF-8"?>
<!-- House banner: two sizes; the client takes the one nearest its slot. -->
<VAST version="4.1">
  <Ad id="house-banner">
    <InLine>
      <AdSystem>Heist house ads</AdSystem>
      <AdTitle>Heist banner</AdTitle>
      <Creatives>
        <Creative id="banner">
          <NonLinearAds>
            <NonLinear id="banner-320" width="320" height="50" minSuggestedDuration="00:00:30">
              <StaticResource creativeType="image/png">house_banner_320x50.png</StaticResource>
              <NonLinearClickThrough>""" + STORE_PAGE + """</NonLinearClickThrough>
            </NonLinear>
            <NonLinear id="banner-728" width="728" height="90" minSuggestedDuration="00:00:30">
              <StaticResource creativeType="image/png">house_banner_728x90.png</StaticResource>
              <NonLinearClickThrough>""" + STORE_PAGE + """</NonLinearClickThrough>
            </NonLinear>
          </NonLinearAds>
        </Creative>
      </Creatives>
    </InLine>
  </Ad>
</VAST>
"""

VAST_MREC = """<?xml version="1.0" encoding="UTF-8"?>
<!-- House medium rectangle, as a companion creative. -->
<VAST version="2.0">
  <Ad id="house-mrec">
    <InLine>
      <AdSystem>Heist house ads</AdSystem>
      <AdTitle>Heist medium rectangle</AdTitle>
      <Impression/>
      <Creatives>
        <Creative>
          <CompanionAds>
            <Companion width="300" height="250">
              <StaticResource creativeType="image/png">house_mrec_300x250.png</StaticResource>
              <CompanionClickThrough>""" + STORE_PAGE + """</CompanionClickThrough>
            </Companion>
          </CompanionAds>
        </Creative>
      </Creatives>
    </InLine>
  </Ad>
</VAST>
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    out = os.path.join(content, "ads")
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)

    trailer(p("house_trailer.webm"))
    still(p("house_poster.png"), 640, 360, [
        "drawbox=x=420:y=0:w=60:h=360:color=0xffd24a@0.15:t=fill",
        text("HEIST", 96, GOLD, 70),
        text("Ten missions. One city.", 32, "white", 200),
        text("Play the new mission tonight", 26, SKY, 270),
    ])
    still(p("house_banner_320x50.png"), 320, 50, [
        "drawtext=fontfile=%s:text='HEIST':fontsize=30:fontcolor=%s:x=12:y=(h-text_h)/2" % (FONT, GOLD),
        "drawtext=fontfile=%s:text='New mission tonight':fontsize=16:fontcolor=white:x=130:y=(h-text_h)/2" % FONT,
    ])
    still(p("house_banner_728x90.png"), 728, 90, [
        "drawtext=fontfile=%s:text='HEIST':fontsize=56:fontcolor=%s:x=24:y=(h-text_h)/2" % (FONT, GOLD),
        "drawtext=fontfile=%s:text='Ten missions. One city. Crack the vault tonight.':fontsize=24:fontcolor=white:x=230:y=(h-text_h)/2" % FONT,
    ])
    still(p("house_mrec_300x250.png"), 300, 250, [
        "drawbox=x=0:y=180:w=300:h=70:color=0xffd24a@0.2:t=fill",
        text("HEIST", 64, GOLD, 40),
        text("Ten missions.", 24, "white", 130),
        text("Play now", 26, SKY, 200),
    ])
    for name, doc in [("interstitial.xml", VAST_INTERSTITIAL), ("rewarded.xml", VAST_REWARDED),
                      ("rewarded_interstitial.xml", VAST_REWARDED_INTERSTITIAL),
                      ("banner.xml", VAST_BANNER), ("mrec.xml", VAST_MREC)]:
        with open(p(name), "w") as f:
            f.write(doc)
    total = sum(os.path.getsize(p(n)) for n in os.listdir(out))
    print("house ads written to %s (%d KB)" % (out, total // 1024))


if __name__ == "__main__":
    main()
