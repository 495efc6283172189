//! The packed-layout guard: rejects `packed` in the item's `repr` attributes.
//!
//! The projection methods of a struct destructure it by reference, which does
//! not compile for a field that a packed layout may leave unaligned; that
//! catches a packed layout this scan cannot see.

use super::context::ItemParts;
use crate::syntax::{Error, Fields, Meta, MetaKind, Result};

/// Fails on `packed` in a `repr` attribute; `fields` is `None` for an enum.
pub(super) fn ensure_not_packed(item: &ItemParts<'_>, fields: Option<&Fields>) -> Result<()> {
    for attr in item.attributes {
        let MetaKind::List(list) = &attr.meta.kind else {
            continue;
        };
        if !attr.is("repr") {
            continue;
        }
        let metas = Meta::read_list(list)?;
        if let Some(packed) = metas.iter().find(|meta| meta.is("packed")) {
            let message = match (fields, packed.is_name_value()) {
                (None, _) => "#[repr(packed)] attribute should be applied to a struct or union",
                (Some(_), true) => "#[repr(packed)] attribute should not be name-value pair",
                (Some(_), false) => "#[kelvane] attribute may not be used on #[repr(packed)] types",
            };
            return Err(Error::new_spanned(packed, message));
        }
    }
    Ok(())
}
