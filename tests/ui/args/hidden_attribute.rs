// The derive used by hand, without `#[kelvane]` writing its argument attribute.
use kelvane::__private::__KelvaneInternalDerive;

#[derive(__KelvaneInternalDerive)]
struct NoArguments;

#[derive(__KelvaneInternalDerive)]
#[pin]
struct BarePin;

#[derive(__KelvaneInternalDerive)]
#[pin = "x"]
struct NameValuePin;

#[derive(__KelvaneInternalDerive)]
#[pin(foo)]
struct OtherList;

#[derive(__KelvaneInternalDerive)]
#[pin()]
struct EmptyList;

#[derive(__KelvaneInternalDerive)]
#[pin(__private)]
struct NoGroup;

#[derive(__KelvaneInternalDerive)]
#[pin(__private[])]
struct BracketGroup;

#[derive(__KelvaneInternalDerive)]
#[pin(__private(), project = P)]
struct Trailing;

#[derive(__KelvaneInternalDerive)]
#[pin(1)]
struct Literal;

#[derive(__KelvaneInternalDerive)]
#[pin(foo bar)]
struct TrailingAfterName;

fn main() {}
