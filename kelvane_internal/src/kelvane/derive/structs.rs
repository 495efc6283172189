//! Struct projection: the checks of a struct and its template call.

use super::context::Context;
use super::fields::{bracketed, field_list, surround, visit_fields, ProjectedFields};
use super::methods::{replace_name, Method};
use super::output::{hidden_unless, item_lints, template_call, type_generics};
use super::packed::ensure_not_packed;
use crate::syntax::{Error, Field, Fields, Ident, Result, ToTokens, TokenStream};
use crate::utils::first_span;

/// The template call that writes the projections of a struct with `fields`.
pub(super) fn parse_struct<'a>(cx: &mut Context<'a>, fields: &'a Fields) -> Result<TokenStream> {
    ensure_not_packed(&cx.item, Some(fields))?;
    validate_struct(cx.item.name, fields)?;

    let (fields_list, delim) =
        field_list(fields).expect("internal error: a unit struct passed validation");
    let ProjectedFields {
        pattern,
        pins,
        fields: entries,
        delim,
    } = visit_fields(cx, None, fields_list, delim)?;
    // Each list of fields comes with the where clause of the types declared from it.
    let fields = |where_clause: TokenStream| {
        let mut list = bracketed(where_clause);
        list.append(&entries);
        surround(delim, list)
    };

    let projection = &cx.projection;
    let (mut_name, ref_name) = (&projection.mut_name, &projection.ref_name);
    let mut_hidden = hidden_unless(cx.has_project);
    let ref_hidden = hidden_unless(cx.has_project_ref);
    let proj_generics = bracketed(projection.generics.to_token_stream());
    let proj_ty_generics = bracketed(projection.generics.ty_generics());
    // A shared projection that the user named is `Clone` and `Copy`, so that it can be passed
    // on and used again; a signature can take no other, and the impls of every item would cost
    // its check a tenth more.
    let copy = cx.has_project_ref.then(|| {
        let copy_generics = bracketed(projection.generics.impl_generics());
        let copy_args = bracketed(projection.generics.ty_generics());
        let copy_where = bracketed(projection.where_clause.to_token_stream());
        quote!(impl Copy #copy_generics #copy_args #copy_where)
    });
    let proj_fields = fields(projection.where_clause.to_token_stream());
    let mut shape = quote! {
        #proj_generics #proj_ty_generics
        project #mut_name #mut_hidden
        project_ref #ref_name #ref_hidden #copy
        pattern #pattern pins #pins
        fields #proj_fields
    };
    let mut left_out = Vec::new();
    if let Some(span) = cx.project_replace.span() {
        let own_name = &projection.own_name;
        let own_hidden = hidden_unless(cx.project_replace.ident().is_some());
        let own_lints = item_lints(cx);
        let replace = replace_name(span);
        let own_generics = &projection.own_generics;
        let own_fields = fields(own_generics.where_tokens());
        // Destructuring by reference doubles as the check against a packed layout
        // that the attribute scan missed: a reference to a field that a packed
        // layout may leave unaligned does not compile.
        let own_generics = type_generics(own_generics, last_field_sized(cx, fields_list));
        quote_extend! { shape =>
            project_replace #own_name #own_hidden #own_lints #replace #own_generics
            guards #pins fields #own_fields
        };
    } else {
        left_out.push(Method::ProjectReplace);
    }
    Ok(template_call(cx, "project_struct", shape, &left_out))
}

/// `where $ty: Sized` for the type of the last field, the one field that may be unsized, at
/// that type: `project_replace` takes and returns values, so it exists where the type is
/// `Sized`, while `project` and `project_ref` serve every instantiation.
///
/// The bound stands on a method of the item's own impl, so that the type's tokens mean what
/// they mean in the item.
fn last_field_sized(cx: &Context<'_>, fields: &[Field]) -> TokenStream {
    let Some(Field { ty, .. }) = fields.last() else {
        return TokenStream::new();
    };
    let span = first_span(ty);
    let krate = cx.krate_at(span);
    quote_spanned!(span=> where #ty: #krate::__private::Sized)
}

/// Rejects a struct without fields.
fn validate_struct(ident: &Ident, fields: &Fields) -> Result<()> {
    const MESSAGE: &str = "#[kelvane] attribute may not be used on structs with zero fields";
    match fields {
        Fields::Named(group, named) if named.is_empty() => Err(Error::new(group.span(), MESSAGE)),
        Fields::Unnamed(group, unnamed) if unnamed.is_empty() => {
            Err(Error::new(group.span(), MESSAGE))
        }
        Fields::Unit => Err(Error::new_spanned(ident, MESSAGE)),
        Fields::Named(..) | Fields::Unnamed(..) => Ok(()),
    }
}
