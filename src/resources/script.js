<SCRIPT>
var ScaleMode = %d; var OriginalWidth = null, OriginalHeight = null;

function ShrinkToFit()
{
	if (OriginalWidth == null || OriginalHeight == null)
	{
		// A resize before the picture has come has nothing to measure: its load fits it.
		if (!window.Picture || !Picture.complete || !Picture.naturalWidth)
			return;

		document.body.style.display = "block";
		Picture.style.display       = "block";

		OriginalWidth  = Picture.width;
		OriginalHeight = Picture.height;

		// The picture's paragraph ends without its own margin, so that a picture fitted to
		// the pane's height leaves the page's own margin below it and nothing to scroll.
		Picture.parentNode.style.marginBottom = "0px";
	}

	Picture.style.display = "none";
	var ClientWidth  = document.body.clientWidth  - 20;
	var ClientHeight = document.body.clientHeight - 20;
	Picture.style.display = "block";

	// A pane not laid out yet: the resize that gives it its size fits the picture, which
	// stays hidden until then.
	if (ClientWidth <= 0 || ClientHeight <= 0)
	{
		document.body.style.display = "none";
		OriginalWidth  = null;
		OriginalHeight = null;
		return;
	}

	var WidthRatio  = OriginalWidth  / ClientWidth;
	var HeightRatio = OriginalHeight / ClientHeight;

	var Ratio = WidthRatio > HeightRatio ? WidthRatio : HeightRatio;

	var ScaledWidth  = OriginalWidth  / Ratio;
	var ScaledHeight = OriginalHeight / Ratio;

	switch(ScaleMode)
	{
		case 0:
		{
			if (OriginalWidth > ScaledWidth || OriginalHeight > ScaledHeight)
			{
				Picture.width  = ScaledWidth;
				Picture.height = ScaledHeight;
			}
			else if (Picture.width < OriginalWidth || Picture.height < OriginalHeight)
			{
				Picture.width  = OriginalWidth;
				Picture.height = OriginalHeight;
			}
		}
		break;

		case 1:
		{
			Picture.width  = ScaledWidth;
			Picture.height = ScaledHeight;
		}
		break;

		case 2:
		{
			Picture.width  = OriginalWidth;
			Picture.height = OriginalHeight;
		}
		break;
	}
}

window.onbeforeprint = function ()
{
	Picture.width  = OriginalWidth;
	Picture.height = OriginalHeight;
};

window.onafterprint = function ()
{
	OriginalWidth  = null;
	OriginalHeight = null;

	ShrinkToFit();
};
</SCRIPT>
