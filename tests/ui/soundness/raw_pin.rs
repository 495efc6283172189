// `#[r#pin]` is `#[pin]` as the compiler reads it, written on the field or through `cfg_attr`:
// the field is pinned, so a `!Unpin` field makes the type `!Unpin`, and `project` hands the
// field out pinned.
use std::marker::PhantomPinned;
use std::pin::Pin;

use kelvane::kelvane;

fn assert_unpin<T: Unpin>() {}

#[kelvane]
struct Field {
    #[r#pin]
    pinned: PhantomPinned,
}

#[kelvane(project = VariantProj)]
enum Variant {
    Tuple(#[r#pin] PhantomPinned),
}

#[kelvane]
struct CfgAttr {
    #[cfg_attr(all(), r#pin)]
    pinned: PhantomPinned,
}

fn field(this: Pin<&mut Field>) -> &mut PhantomPinned {
    this.project().pinned
}

fn variant(this: Pin<&mut Variant>) -> &mut PhantomPinned {
    match this.project() {
        VariantProj::Tuple(pinned) => pinned,
    }
}

fn cfg_attr(this: Pin<&mut CfgAttr>) -> &mut PhantomPinned {
    this.project().pinned
}

fn main() {
    assert_unpin::<Field>();
    assert_unpin::<Variant>();
    assert_unpin::<CfgAttr>();
}
