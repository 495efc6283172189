// The derive used by hand, without `#[kelvane]` writing its argument attribute.
use kelvane::__private::WriteKelvaneOnTheItem;

#[derive(WriteKelvaneOnTheItem)]
struct NoArguments;

#[derive(WriteKelvaneOnTheItem)]
#[pin]
struct BarePin;

#[derive(WriteKelvaneOnTheItem)]
#[pin = "x"]
struct NameValuePin;

#[derive(WriteKelvaneOnTheItem)]
#[pin(foo)]
struct OtherList;

#[derive(WriteKelvaneOnTheItem)]
#[pin()]
struct EmptyList;

#[derive(WriteKelvaneOnTheItem)]
#[pin(__private)]
struct NoGroup;

#[derive(WriteKelvaneOnTheItem)]
#[pin(__private[])]
struct BracketGroup;

#[derive(WriteKelvaneOnTheItem)]
#[pin(__private(), project = P)]
struct Trailing;

#[derive(WriteKelvaneOnTheItem)]
#[pin(1)]
struct Literal;

#[derive(WriteKelvaneOnTheItem)]
#[pin(foo bar)]
struct TrailingAfterName;

fn main() {}
