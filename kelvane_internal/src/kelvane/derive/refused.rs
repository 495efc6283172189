//! The items whose projection would be unsound in ways the compiler does not catch: types
//! with `unsafe` fields and `#[pin_v2]` types.
//!
//! A projection hands out `&mut` to every unpinned field in safe code, which would skip the
//! `unsafe` that an `unsafe` field asks of each access; and the language's own projection of a
//! `#[pin_v2]` type pins every field, which `project()` would contradict for the unpinned ones.
//! Both are refused here, whatever a later compiler accepts.

use crate::syntax::{Attribute, AttributeSlice, Data, Error, Item, Result};

/// Fails on an `unsafe` field of `item`, at its `unsafe`.
pub(super) fn ensure_no_unsafe_fields(item: &Item) -> Result<()> {
    let kind = match item.data {
        Data::Struct(_) => "structs",
        Data::Enum(..) => "enums",
    };
    match item
        .fields()
        .into_iter()
        .find_map(|field| field.unsafety.as_ref())
    {
        Some(marker) => Err(Error::new(
            marker.span(),
            format!("#[kelvane] attribute may not be used on {kind} with `unsafe` fields"),
        )),
        None => Ok(()),
    }
}

/// Fails on `#[pin_v2]` among the item's attributes, in which a `cfg_attr` has been expanded.
pub(super) fn ensure_not_pin_v2(attrs: &[Attribute]) -> Result<()> {
    match attrs.find("pin_v2") {
        Some(attr) => Err(Error::new_spanned(
            &attr.meta.path,
            "#[kelvane] attribute may not be used on #[pin_v2] types",
        )),
        None => Ok(()),
    }
}
