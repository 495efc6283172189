//! The packed-layout guard: rejects `packed` in the item's `repr` attributes.
//!
//! The projection methods of a struct destructure it by reference, which does
//! not compile for a field that a packed layout may leave unaligned; that
//! catches a packed layout this scan cannot see.

use syn::punctuated::Punctuated;
use syn::{Error, Fields, Meta, Result, Token};

use super::context::ItemParts;
use crate::utils::path_is;

/// Fails on `packed` in a `repr` attribute; `fields` is `None` for an enum.
pub(super) fn ensure_not_packed(item: &ItemParts<'_>, fields: Option<&Fields>) -> Result<()> {
    for attr in item.attributes {
        let Meta::List(list) = &attr.meta else {
            continue;
        };
        if !path_is(&list.path, "repr") {
            continue;
        }
        let metas = list.parse_args_with(Punctuated::<Meta, Token![,]>::parse_terminated)?;
        if let Some(packed) = metas.iter().find(|meta| path_is(meta.path(), "packed")) {
            let message = match (fields, packed) {
                (None, _) => "#[repr(packed)] attribute should be applied to a struct or union",
                (Some(_), Meta::NameValue(_)) => {
                    "#[repr(packed)] attribute should not be name-value pair"
                }
                (Some(_), Meta::Path(_) | Meta::List(_)) => {
                    "#[kelvane] attribute may not be used on #[repr(packed)] types"
                }
            };
            return Err(Error::new_spanned(packed, message));
        }
    }
    Ok(())
}
