//! Struct projection: the projection struct types and the bodies of the projection methods.

use super::context::Context;
use super::copy::make_copy_impls;
use super::fields::{field_list, visit_fields, ProjectedFields};
use super::methods::{make_proj_impl, self_ptr, unpinned_self_mut, unpinned_self_ref};
use super::output::{proj_attrs, GenerateTokens};
use super::packed::ensure_not_packed;
use crate::syntax::{
    Delimiter, Error, Field, Fields, Generics, Ident, Result, TokenStream, WhereClause,
};
use crate::utils::first_span;

/// Generates the projections of a struct with `fields` into `generate`.
pub(super) fn parse_struct<'a>(
    cx: &mut Context<'a>,
    fields: &'a Fields,
    generate: &mut GenerateTokens,
) -> Result<()> {
    ensure_not_packed(&cx.item, Some(fields))?;
    validate_struct(cx.item.name, fields)?;

    let (fields_list, delim) =
        field_list(fields).expect("internal error: a unit struct passed validation");
    let named = delim == Delimiter::Brace;
    let ProjectedFields {
        pattern,
        pins,
        own_body,
        mut_fields,
        ref_fields,
        own_fields,
    } = visit_fields(cx, None, fields_list, delim)?;

    let (mut_attrs, ref_attrs, own_attrs) = proj_attrs(cx);
    let projection = &cx.projection;
    let proj_generics = &projection.generics;
    let proj_where = Some(&projection.where_clause);
    let own_generics = &projection.own_generics;
    let own_where = own_generics.where_clause.as_ref();
    let vis = &projection.visibility;
    let struct_item = |attrs: TokenStream,
                       name: &Ident,
                       generics: &Generics,
                       where_clause: Option<&WhereClause>,
                       fields: TokenStream| {
        if named {
            quote!(#attrs #vis struct #name #generics #where_clause #fields)
        } else {
            quote!(#attrs #vis struct #name #generics #fields #where_clause;)
        }
    };

    generate.add_type(struct_item(
        mut_attrs,
        &projection.mut_name,
        proj_generics,
        proj_where,
        mut_fields,
    ));
    generate.add_type(struct_item(
        ref_attrs,
        &projection.ref_name,
        proj_generics,
        proj_where,
        ref_fields,
    ));
    if cx.has_project_ref {
        generate.add_impl(make_copy_impls(cx));
    }
    if cx.project_replace.span().is_some() {
        generate.add_type(struct_item(
            own_attrs,
            &projection.own_name,
            own_generics,
            own_where,
            own_fields,
        ));
    }

    let mut_name = &projection.mut_name;
    let ref_name = &projection.ref_name;
    let (self_mut, self_ref) = (unpinned_self_mut(cx), unpinned_self_ref(cx));
    let mut_body = quote! {
        let Self #pattern = #self_mut;
        #pins
        #mut_name #pattern
    };
    let ref_body = quote! {
        let Self #pattern = #self_ref;
        #pins
        #ref_name #pattern
    };
    let self_ptr = self_ptr();
    let mut own_body_stmts = quote!(let Self #pattern = &mut *#self_ptr;);
    own_body_stmts.extend(own_body);
    // Destructuring by reference doubles as the check against a packed layout
    // that the attribute scan missed: a reference to a field that a packed
    // layout may leave unaligned does not compile.
    let own_where = last_field_sized(cx, fields_list);
    generate.add_impl(make_proj_impl(
        cx,
        mut_body,
        ref_body,
        own_body_stmts,
        own_where,
    ));
    Ok(())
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
